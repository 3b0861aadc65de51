/*
 * Loads the module library, looks up its C entry points and unloads it again when the object goes.
 * The function pointers lead into the library, so they are valid only while the object lives. A
 * failed load or a missing symbol is recorded as a test failure and leaves null pointers, so
 * callers should check loaded() before calling through them.
 */
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace korva::test {

// libkorva_sup050.so loaded with dlopen and its entry points found by name, as a host does.
class LoadedModule {
public:
    using DBSyncFn = int (*)(void *, void *, void *);
    using ExFn = int (*)(void *, unsigned char);
    using LibExitFn = int (*)();
    using LastErrorFn = const char *(*)();
    using CheckLineFn = void (*)(const char *, void *);
    using CheckFn = int (*)(const char *, const char *, const char *, CheckLineFn, void *);

    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded afterwards.
    LoadedModule() : m_handle(dlopen(KORVA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle) {
            ADD_FAILURE() << dlerror();
            return;
        }
        dbSync = symbol<DBSyncFn>("DBSync");
        exRAnaliticoCompra = symbol<ExFn>("Ex_F_RAnaliticoCompra");
        libExit = symbol<LibExitFn>("LibExit");
        lastError = symbol<LastErrorFn>("KorvaLastError");
        check = symbol<CheckFn>("KorvaCheck");
    }
    ~LoadedModule()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    bool loaded() const { return m_handle && dbSync && exRAnaliticoCompra && libExit && lastError && check; }
    // Whether the library is still in the process (after this object is gone, it should not be).
    static bool resident()
    {
        // RTLD_NOLOAD loads nothing and gives a handle only if the library is already present.
        // That handle adds a reference, so it must be closed or the check itself would keep the
        // library in the process.
        void *h = dlopen(KORVA_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
        if (h)
            dlclose(h);
        return h != nullptr;
    }

    DBSyncFn dbSync = nullptr;
    ExFn exRAnaliticoCompra = nullptr;
    LibExitFn libExit = nullptr;
    LastErrorFn lastError = nullptr;
    CheckFn check = nullptr;

private:
    template <class F>
    F symbol(const char *name)
    {
        auto *f = reinterpret_cast<F>(dlsym(m_handle, name));
        if (!f)
            ADD_FAILURE() << "no entry point " << name;
        return f;
    }

    void *m_handle;
};

} // namespace korva::test
