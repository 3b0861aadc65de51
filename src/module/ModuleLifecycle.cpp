/*
 * Builds the module's shared windows and data module at load, serves the host's calls and tears
 * everything down again. The constructor fills the global pointers, which DBSync() and
 * Ex_F_RAnaliticoCompra() then use; both refuse to run after LibExit(). Non-modal report windows
 * are left to the application object, so they can outlast LibExit() but not this object.
 */
#include "module/ModuleLifecycle.h"

#include "data/DataModule_Library.h"
#include "data/Instances.h"
#include "data/U_KORVA.h"
#include "errors/Erro.h"
#include "errors/Instances.h"
#include "forms/PrintFormTranslations.h"
#include "lookup/Instances.h"
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal2.h"
#include "lookup/PesquisaGlobal5.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "module/ClockCheck.h"
#include "module/Instances.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/text/Conversions.h"
#include "platform/text/FormatSettings.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/MessageBox.h"
#include "report/RAnaliticoCompra.h"

#include <QApplication>

namespace korva::module {

namespace {

// Clears the module-wide variable first, then releases what it pointed to.
template <class T>
void release(T *&instance)
{
    // The deletion happens when `owned` goes out of scope, after the pointer is null, so code run
    // by the destructor finds null rather than a half-destroyed object.
    std::unique_ptr<T> owned(instance);
    instance = nullptr;
}

} // namespace

ModuleLifecycle::ModuleLifecycle()
{
    if (!QApplication::instance())
        throw Error(QStringLiteral("The host must create its QApplication before it loads the module"));
    m_application = std::make_unique<ui::ModuleApplication>();
    // What the windows rely on before the first of them is created: the standard message-box
    // texts in the module's languages.
    m_application->languages().setStandardTexts(forms::printFormTranslations());

    try {
        F_PesquisaGlobal = m_application->createForm<TF_PesquisaGlobal>();
        F_PesquisaGlobal2 = m_application->createForm<TF_PesquisaGlobal2>();
        F_PesquisaGlobal5 = m_application->createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5Report = m_application->createForm<TF_PesquisaGlobal5Report>();
        F_Erro = m_application->createForm<TF_Erro>();
        m_dataModule = std::make_unique<TDataModule_Library>(*m_application);
        DataModule_Library = m_dataModule.get();
    } catch (...) {
        // No module-wide variable may outlive a load that failed half-way.
        LibExit();
        // C++ runs no destructor for an object whose constructor throws, which is why the catch
        // block calls LibExit() itself.
        throw;
    }

    // Only the short date format changes; the other settings go back as they were read.
    text::FormatSettings settings = text::FormatSettings::module();
    settings.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    text::FormatSettings::setModule(settings);
}

ModuleLifecycle::~ModuleLifecycle()
{
    // Does nothing when the host has already called it. The members go after this body, the
    // application object last, so the report pointer is cleared while its window still exists.
    LibExit();
    F_RAnaliticoCompra = nullptr;
    // The application object releases every window it still owns (non-modal report windows).
}

void ModuleLifecycle::requireLoaded() const
{
    if (m_exited)
        throw Error(QStringLiteral("The module has been released by LibExit"));
}

void ModuleLifecycle::DBSync(db::Session *handle)
{
    requireLoaded();
    // The handler reads F_Erro each time it is called instead of capturing it, because LibExit()
    // may have cleared it by then.
    DataModule_Library->DBSync(handle, [](QObject *sender, const std::exception &failure) {
        if (!F_Erro)
            throw Error(QStringLiteral("The error window has been released"));
        F_Erro->Translate(sender, failure);
    });
}

void ModuleLifecycle::Ex_F_RAnaliticoCompra(bool modal)
{
    requireLoaded();
    auto *window = m_application->createForm<TF_RAnaliticoCompra>();
    window->setPesquisas(F_PesquisaGlobal, F_PesquisaGlobal5);
    F_RAnaliticoCompra = window;
    if (!modal) {
        // Stays until the module is unloaded; a later call opens another beside it.
        window->show();
        return;
    }
    // `forget` is declared after `owned` and so is destroyed first: the global pointer is cleared
    // before the window is deleted, on every way out. It compares first, since another call made
    // while this window is open may have stored its own window there.
    std::unique_ptr<TF_RAnaliticoCompra> owned(window);
    struct Forget {
        TF_RAnaliticoCompra *window;
        ~Forget()
        {
            if (F_RAnaliticoCompra == window)
                F_RAnaliticoCompra = nullptr;
        }
    } forget{window};
    // With the server at 12:00:00.000, a local 15:00:00.000 passes and 15:00:00.001 brings the
    // warning; the window is then released without being shown.
    const QDateTime server = DataHoraServidor();
    const QDateTime local = text::currentDateTime();
    if (ClockCheck::differsTooMuch(server, local)) {
        ui::messageBox(nullptr, QString::fromUtf8(ClockCheck::kWarning), ui::MessageIcon::Warning);
        return;
    }
    owned->exec();
}

void ModuleLifecycle::LibExit()
{
    if (m_exited)
        return;
    // Set before the releases, so that a call arriving from one of the destructors returns at once
    // instead of releasing twice.
    m_exited = true;
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    // Cleared before the data module is destroyed, in the same order as release() keeps for the
    // windows.
    DataModule_Library = nullptr;
    m_dataModule.reset();
}

} // namespace korva::module
