/*
 * Loads the module's shared library and resolves its entry points into typed function pointers,
 * all of them at construction, so an object that exists has a complete set. The pointers are valid
 * only as long as the object, whose destructor unloads the library. A failed load or lookup throws
 * an Error with the loader's text.
 */
#include "host/ModuleLibrary.h"

#include "platform/core/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace korva::host {

namespace {

QString loaderError()
{
    // dlerror() also clears the pending message, so it can be fetched once per failure.
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown loader failure");
}

} // namespace

ModuleLibrary::ModuleLibrary(const QString &path)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // module's symbols from libraries loaded afterwards.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw Error(QStringLiteral("Cannot load the module: %1").arg(loaderError()));
    DBSync = symbol<DBSyncFn>("DBSync");
    Ex_F_RAnaliticoCompra = symbol<ExFn>("Ex_F_RAnaliticoCompra");
    LibExit = symbol<LibExitFn>("LibExit");
    KorvaLastError = symbol<LastErrorFn>("KorvaLastError");
    KorvaReportPdf = symbol<ReportPdfFn>("KorvaReportPdf");
    KorvaCheck = symbol<CheckFn>("KorvaCheck");
}

ModuleLibrary::~ModuleLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

template <class F>
F ModuleLibrary::symbol(const char *name)
{
    void *address = dlsym(m_handle, name);
    if (!address) {
        // Fetched before dlclose(), which may replace the loader's message.
        const QString text = loaderError();
        // A constructor that throws never reaches the destructor, so the handle is released here.
        dlclose(m_handle);
        m_handle = nullptr;
        throw Error(QStringLiteral("The module has no entry point %1: %2").arg(QLatin1String(name), text));
    }
    // Nothing checks the signature: F has to match the module's function.
    return reinterpret_cast<F>(address);
}

QString ModuleLibrary::defaultPath()
{
    // Both paths are relative to the program, so an installed copy never reaches into the
    // tree it was built in.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString installed =
        programDir.filePath(QStringLiteral("../" KORVA_INSTALL_LIBDIR "/korva/libkorva_sup050.so"));
    if (QFileInfo::exists(installed))
        return QFileInfo(installed).absoluteFilePath();
    return QFileInfo(programDir.filePath(QStringLiteral(KORVA_MODULE_BUILD_PATH))).absoluteFilePath();
}

QString ModuleLibrary::lastError() const { return QString::fromUtf8(KorvaLastError ? KorvaLastError() : ""); }

} // namespace korva::host
