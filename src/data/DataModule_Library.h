#pragma once

#include "platform/db/Database.h"
#include "platform/ui/Localizer.h"
#include "platform/ui/ModuleApplication.h"
#include "platform/ui/QtTranslations.h"

#include <QObject>
#include <QString>

namespace korva::db {
class Session;
}
namespace korva::ui {
class LanguageDispatcher;
}

// The data module: the one database component every query reaches as "Data_Base", the hand-over
// of the host's session, the set-up after a login of the component's own, the translation
// language of the module's windows and the translator of Qt's built-in texts.
class TDataModule_Library : public QObject {
public:
    // Runs DataModuleCreate with the translation file beside the host's executable, or with
    // `translationFile` when one is given.
    explicit TDataModule_Library(korva::ui::ModuleApplication &application,
                                 const QString &translationFile = defaultTranslationFile());
    ~TDataModule_Library() override;

    // "traducaodevexpress.ini" in the folder of the process's executable (the host's).
    static QString defaultTranslationFile();

    // The parameter list the component starts with, filled from the installation settings.
    static korva::db::ParamList defaultParams();

    // Hands the host's session over: installs `handler` as the module-wide failure handler,
    // adopts `handle`, replaces the parameters by the host's session rows and selects the
    // language they name. Every failure goes to the caller.
    void DBSync(korva::db::Session *handle, korva::ui::ModuleApplication::ExceptionHandler handler);

    // Makes `codigo_empresa` the session's current company.
    void SetEmpresa(double codigo_empresa);

    // The set-up after a login of the component's own: role, national-language settings and the
    // default company of its parameters.
    void Database1AfterConnect(korva::db::Database &Sender);

    // Takes the module's role on the session of the component with that alias, with the role
    // password of the installation settings (checked first: it goes into the statement's text).
    static void takeRole(const QString &databaseName);

    korva::db::Database Database1;
    korva::ui::Localizer cxLocalizer;
    korva::ui::LanguageDispatcher &siLangDispatcher_Main;

private:
    void DataModuleCreate(const QString &translationFile);
    // The windows' language, and Qt's own texts in it, under the translation file's.
    void selecionarIdioma(int language);

    korva::ui::ModuleApplication &m_application;
    korva::ui::QtTranslations m_qtTranslations;
};
