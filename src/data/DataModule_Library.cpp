/*
 * Sets up the "Data_Base" component that the module's queries run on and keeps the language of its
 * windows in step with it. The constructor fills the component from the installation settings,
 * hooks the set-up after a connection, loads the translation file and selects the design language.
 * DBSync later swaps in the host's session, whose own rows then replace those parameters and name
 * the language. The set-up after a connection takes the role first, then sends the
 * national-language settings and the default company.
 */
#include "data/DataModule_Library.h"

#include "data/DataSql.h"
#include "data/U_KORVA.h"
#include "platform/core/Error.h"
#include "platform/db/InstallationSettings.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/text/Conversions.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Position, among the languages of the translation file, that the module selects.
constexpr int kTranslationPosition = 1;

// The role password goes into the SET ROLE text: anything but the letters and digits that such
// a password is made of could change the statement, so it is refused before it gets there.
QString checkedRolePassword(const QString &password)
{
    // Empty text needs a test of its own: the loop below would let it pass, and the statement
    // would end right after IDENTIFIED BY.
    if (password.isEmpty())
        throw korva::DatabaseError(QStringLiteral("No role password is set in the installation settings"));
    // "AB12" passes; "Ab12" is refused at the "b", and so are blanks, quotes and accented letters.
    // The message does not repeat the password.
    for (QChar c : password) {
        const bool letterOrDigit =
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!letterOrDigit)
            throw korva::DatabaseError(QStringLiteral(
                "The role password in the installation settings may hold only capital letters and digits"));
    }
    return password;
}

// Sends one text without parameters. The query belongs to the caller, who can give it another text
// afterwards, as Database1AfterConnect does.
void runBlock(korva::db::Query &query, const QString &text)
{
    query.setSql({text});
    query.execSql();
}

} // namespace

// The application and its language dispatcher are held by reference, so the application must
// outlive this object.
TDataModule_Library::TDataModule_Library(korva::ui::ModuleApplication &application, const QString &translationFile)
    : Database1(QStringLiteral("Data_Base")), siLangDispatcher_Main(application.languages()), m_application(application)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setDriverName(QStringLiteral("ORACLE"));
    Database1.setLoginPrompt(false);
    Database1.setSessionName(QStringLiteral("Default"));
    Database1.setParams(defaultParams());
    Database1.afterConnect = [this](korva::db::Database &sender) { Database1AfterConnect(sender); };
    // The translation file is loaded before the language is selected, so selecionarIdioma finds
    // the localizer active, if it loaded, and can put it back above Qt's texts.
    DataModuleCreate(translationFile);
    selecionarIdioma(korva::ui::LanguageDispatcher::kDesignLanguage);
}

void TDataModule_Library::selecionarIdioma(int language)
{
    siLangDispatcher_Main.setActiveLanguage(language);
    // Asks the dispatcher again instead of passing the argument on, so Qt's texts follow the
    // language the dispatcher really holds.
    m_qtTranslations.select(siLangDispatcher_Main.activeLanguage());
    // The installation's file speaks before Qt's own texts: the last installed is asked first.
    if (cxLocalizer.isActive()) {
        cxLocalizer.deactivate();
        cxLocalizer.activate();
    }
}

TDataModule_Library::~TDataModule_Library() = default;

QString TDataModule_Library::defaultTranslationFile()
{
    // On Linux this link leads to the running program, not to the library this code may sit in:
    // for a host /opt/suite/host the file is /opt/suite/traducaodevexpress.ini.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).dir().filePath(QStringLiteral("traducaodevexpress.ini"));
}

korva::db::ParamList TDataModule_Library::defaultParams()
{
    // The settings are read anew on each call. They supply server, user and password; the other
    // entries are fixed, among them the DEFAULT COMPANY that Database1AfterConnect reads back.
    const korva::db::InstallationSettings settings = korva::db::InstallationSettings::load();
    return korva::db::ParamList({
        QStringLiteral("SERVER NAME=") + settings.server,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + settings.user,
        QStringLiteral("PASSWORD=") + settings.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    });
}

void TDataModule_Library::DBSync(korva::db::Session *handle, korva::ui::ModuleApplication::ExceptionHandler handler)
{
    // The application's hidden window exists for as long as the application does.
    m_application.setExceptionHandler(std::move(handler));
    // The old session is let go completely, data sets first, before the host's takes its place.
    Database1.closeDataSets();
    Database1.close();
    Database1.setHandle(handle);
    // Needs the handle attached, since it queries through the component's alias. It also deletes
    // the rows it reads, so their text has to be kept here and cannot be fetched again.
    const QString lines = LerParametrosSessao();
    Database1.setHandle(nullptr);
    // Replaces the whole list while no session is attached. Nothing of defaultParams survives
    // unless the host's rows contain it.
    Database1.setParams(korva::db::ParamList::fromText(lines));
    Database1.setHandle(handle);
    const std::optional<QString> language = Database1.params().value(QStringLiteral("LANGUAGE"));
    const std::optional<qint32> number = language ? korva::text::tryParseInteger(*language) : std::optional<qint32>();
    // A line "LANGUAGE=2" selects language 2; a missing or unreadable number selects 1.
    selecionarIdioma(number.value_or(1));
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    // The company is kept on the server, not in this object: EmpresaAtual and LogotipoEmpresa see
    // the change through the package's GET_EMPRESA.
    korva::db::Query query(QStringLiteral("Data_Base"));
    query.setSql({korva::data::sql::setEmpresa()});
    query.paramByName(QStringLiteral("empresa")).setFloat(codigo_empresa);
    query.execSql();
}

void TDataModule_Library::takeRole(const QString &databaseName)
{
    korva::db::Query query(databaseName);
    // The check must come before setRole, which pastes the password into the statement unquoted.
    // If it throws, nothing has been sent.
    const QString rolePassword = checkedRolePassword(korva::db::InstallationSettings::load().rolePassword);
    runBlock(query, korva::data::sql::setRole(rolePassword));
}

void TDataModule_Library::Database1AfterConnect(korva::db::Database &Sender)
{
    // The role comes first so that the blocks after it run with its rights. A failure in one step
    // leaves this method and skips the rest.
    takeRole(Sender.databaseName());
    korva::db::Query query(QStringLiteral("Data_Base"));
    runBlock(query, korva::data::sql::setNlsParameters());
    const std::optional<QString> company = Sender.params().value(QStringLiteral("DEFAULT COMPANY"));
    const std::optional<double> code = company ? korva::text::tryParseFloat(*company) : std::optional<double>();
    query.setSql({korva::data::sql::setEmpresa()});
    // "DEFAULT COMPANY=3" binds 3; a missing or unreadable entry binds 1.
    query.paramByName(QStringLiteral("empresa")).setFloat(code.value_or(1.0));
    query.execSql();
}

void TDataModule_Library::DataModuleCreate(const QString &translationFile)
{
    cxLocalizer.loadAndActivate(m_application, this, translationFile, kTranslationPosition);
}
