#include "module/EntryPoints.h"

#include "module/ModuleCheck.h"
#include "module/ModuleLifecycle.h"
#include "platform/core/Error.h"
#include "platform/core/InputFiles.h"
#include "platform/db/Session.h"
#include "report/ReportCommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <utility>

namespace {

// Not a static unique_ptr: its destructor would run at the end of the process even when the
// module was never unloaded, after the host's QApplication is gone.
korva::module::ModuleLifecycle *lifecycle = nullptr;
std::string loadFailure;
std::string lastError;

// Runs one entry point: no exception goes back to the host, only a status and the text.
template <class F>
int entry(F &&body) noexcept
{
    lastError.clear();
    try {
        if (!lifecycle)
            throw korva::Error(QStringLiteral("The module is not loaded: ") + QString::fromStdString(loadFailure));
        return body();
    } catch (const korva::Abort &) {
        return 0;
    } catch (const std::exception &failure) {
        lastError = failure.what();
    } catch (...) {
        lastError = "Unknown failure";
    }
    return -1;
}

void requireNotExited()
{
    if (lifecycle->exited())
        throw korva::Error(QStringLiteral("The module has been released by LibExit"));
}

__attribute__((constructor)) void loadModule()
{
    try {
        // The module's own library is among the files no output may replace.
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void *>(&loadModule), &self) != 0 && self.dli_fname)
            korva::InputFiles::add(QFileInfo(QFile::decodeName(self.dli_fname)).absoluteFilePath());
        lifecycle = std::make_unique<korva::module::ModuleLifecycle>().release();
    } catch (const std::exception &failure) {
        loadFailure = failure.what();
    } catch (...) {
        loadFailure = "Unknown failure";
    }
}

__attribute__((destructor)) void unloadModule()
{
    // Windows can only be released while the host's QApplication exists; a process that ends
    // without unloading the module leaves them to the end of the process.
    std::unique_ptr<korva::module::ModuleLifecycle> owned(std::exchange(lifecycle, nullptr));
    if (!QCoreApplication::instance())
        static_cast<void>(owned.release());
}

} // namespace

extern "C" {

int DBSync(void *, void *session, void *)
{
    return entry([&] {
        lifecycle->DBSync(static_cast<korva::db::Session *>(session));
        return 0;
    });
}

int Ex_F_RAnaliticoCompra(void *, unsigned char modal)
{
    return entry([&] {
        lifecycle->Ex_F_RAnaliticoCompra(modal != 0);
        return 0;
    });
}

int LibExit(void)
{
    return entry([] {
        lifecycle->LibExit();
        return 0;
    });
}

const char *KorvaLastError(void) { return lastError.c_str(); }

int KorvaReportPdf(int argc, const char *const *argv)
{
    return entry([&] {
        requireNotExited();
        QStringList arguments;
        for (int i = 0; i < argc; ++i) {
            arguments << QString::fromLocal8Bit(argv[i]);
            // A byte that is not UTF-8 would name another file, or filter on another value.
            if (arguments.last().toLocal8Bit() != argv[i])
                throw korva::Error(QStringLiteral("The argument \"%1\" is not UTF-8 text and cannot be used as given")
                                       .arg(arguments.last()));
        }
        return korva::report::ReportCommandLine::run(arguments);
    });
}

int KorvaCheck(const char *server, const char *user, const char *password, KorvaCheckLineFn line, void *context)
{
    return entry([&] {
        requireNotExited();
        if (!line)
            throw korva::Error(QStringLiteral("KorvaCheck needs a function that takes its lines"));
        const auto text = [](const char *utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); };
        const bool passed = korva::module::checkModule(
            text(server), text(user), text(password),
            [line, context](const QString &report) { line(report.toUtf8().constData(), context); });
        return passed ? 0 : 1;
    });
}

} // extern "C"
