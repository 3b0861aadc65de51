#pragma once

#include <QString>

namespace korva::host {

// The report module loaded with dlopen and its entry points found by name. Unloads it when
// destroyed (the host calls LibExit before that).
class ModuleLibrary {
public:
    using DBSyncFn = int (*)(void *, void *, void *);
    using ExFn = int (*)(void *, unsigned char);
    using LibExitFn = int (*)();
    using LastErrorFn = const char *(*)();
    using ReportPdfFn = int (*)(int, const char *const *);
    using CheckLineFn = void (*)(const char *, void *);
    using CheckFn = int (*)(const char *, const char *, const char *, CheckLineFn, void *);

    // Throws korva::Error with the loader's text when the library or an entry point is missing.
    explicit ModuleLibrary(const QString &path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    // The module beside the program: lib/korva of an installation, else the build tree's.
    static QString defaultPath();

    // The module's text of its last failure.
    QString lastError() const;

    DBSyncFn DBSync = nullptr;
    ExFn Ex_F_RAnaliticoCompra = nullptr;
    LibExitFn LibExit = nullptr;
    LastErrorFn KorvaLastError = nullptr;
    ReportPdfFn KorvaReportPdf = nullptr;
    CheckFn KorvaCheck = nullptr;

private:
    template <class F>
    F symbol(const char *name);

    void *m_handle = nullptr;
};

} // namespace korva::host
