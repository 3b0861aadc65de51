/*
 * Tests the data module that either takes over a host's open database session or logs in by
 * itself. Each test gets a fresh host session, application and module from SetUp(); dbSync() hands
 * the session over with a handler that records failures in `handled`. The session rows written by
 * a test become the module's parameters and language, while tests that skip dbSync() let
 * EmpresaAtual() trigger the login and its set-up. The last tests build a second module to check
 * the translation file.
 */
#include "data/DataModule_Library.h"
#include "data/U_KORVA.h"
#include "support/HostSessionTest.h"
#include "support/MessageBoxes.h"

#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace korva::test {
namespace {

class DataModule_LibraryTest : public HostSessionTest {
protected:
    void SetUp() override
    {
        HostSessionTest::SetUp();
        host = openHostSession();
        application = std::make_unique<ui::ModuleApplication>();
        dataModule = std::make_unique<TDataModule_Library>(*application, noTranslationFile());
    }
    void TearDown() override
    {
        // The module goes first: it was built on the application and may hold the host's handle,
        // so both have to outlive it.
        dataModule.reset();
        application.reset();
        host.reset();
        HostSessionTest::TearDown();
    }

    // Nothing creates this file, so the module of SetUp() starts without translations.
    QString noTranslationFile() const { return scratch.filePath(QStringLiteral("traducaodevexpress.ini")); }

    void dbSync(db::Session *handle)
    {
        dataModule->DBSync(
            handle, [this](QObject *, const std::exception &failure) { handled << QString::fromUtf8(failure.what()); });
    }
    int language() const { return application->languages().activeLanguage(); }
    QStringList params() const { return dataModule->Database1.params().lines(); }

    QTemporaryDir scratch;
    std::unique_ptr<db::Session> host;
    std::unique_ptr<ui::ModuleApplication> application;
    std::unique_ptr<TDataModule_Library> dataModule;
    QStringList handled;
};

TEST_P(DataModule_LibraryTest, StartsClosedWithTheDefaultParameters)
{
    const db::Database &db = dataModule->Database1;
    EXPECT_EQ(db::Database::find(QStringLiteral("data_base")), &db);
    EXPECT_EQ(db.driverName(), QStringLiteral("ORACLE"));
    EXPECT_EQ(db.sessionName(), QStringLiteral("Default"));
    EXPECT_FALSE(db.loginPrompt());
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(language(), 1);
    const QStringList lines = params();
    // Fatal on a wrong size, so that the fixed positions read below exist.
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.first(), QStringLiteral("SERVER NAME=") + server.address);
    EXPECT_EQ(lines[6], QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
    EXPECT_EQ(lines[11], QStringLiteral("SCHEMA CACHE DIR="));
    EXPECT_EQ(lines[18], QStringLiteral("USER NAME=MARIA"));
    EXPECT_EQ(lines.last(), QStringLiteral("DEFAULT COMPANY=1"));
    EXPECT_EQ(db.params().value(QStringLiteral("password")), userPassword());
}

TEST_P(DataModule_LibraryTest, DBSyncTakesTheSessionRowsInTheirOrderAndConsumesThem)
{
    // The last argument is the row's position: the first four rows are written as 2, 1, 3, 4 and
    // must come out as 1 to 4. The prefix is removed wherever it occurs, which makes AB of the
    // third name, and a null value leaves an empty one.
    writeSessionRow(*host, QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("X"), 2);
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    writeSessionRow(*host, QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("v"), 3);
    writeSessionRow(*host, QStringLiteral("*BDE*VAZIO"), QVariant(), 4);
    writeSessionRow(*host, QStringLiteral("*bde*MINUSCULO"), QStringLiteral("m"), 5);
    writeSessionRow(*host, QStringLiteral("OUTRO"), QStringLiteral("o"), 0);
    dbSync(host.get());

    EXPECT_EQ(params(), (QStringList{"LANGUAGE=3", "SERVER NAME=X", "AB=v", "VAZIO="}));
    EXPECT_EQ(language(), 3);
    EXPECT_EQ(dataModule->Database1.handle(), host.get());
    EXPECT_TRUE(dataModule->Database1.isAdopted());
    // Only the rows behind the prefix, in its exact case, are consumed.
    EXPECT_EQ(sessionRowCount(*host), 2);
    EXPECT_TRUE(handled.isEmpty());
}

TEST_P(DataModule_LibraryTest, LanguageIsOneUnlessItIsAnInteger)
{
    // Leading blanks, a plus sign and the hexadecimal forms $3 and 0x2 are accepted; a trailing
    // blank, a decimal comma, a word or empty text fall back to 1.
    const struct {
        const char *value;
        int language;
    } cases[] = {
        {"2", 2}, {" 3", 3}, {"+2", 2}, {"$3", 3}, {"0x2", 2}, {"3 ", 1}, {"Inglês", 1}, {"", 1}, {"2,0", 1},
    };
    for (const auto &c : cases) {
        writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QString::fromUtf8(c.value), 1);
        dbSync(host.get());
        EXPECT_EQ(language(), c.language) << '"' << c.value << '"';
    }
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QVariant(), 1);
    dbSync(host.get());
    EXPECT_EQ(language(), 1) << "null";
}

TEST_P(DataModule_LibraryTest, NoRowsOrARepeatedDBSyncLeaveNoParametersAndLanguageOne)
{
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    dbSync(host.get());
    EXPECT_EQ(language(), 2);
    // The first call consumed the row, so this one finds none and resets the language from 2 to 1
    // instead of keeping it.
    dbSync(host.get());
    EXPECT_TRUE(params().isEmpty());
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(dataModule->Database1.handle(), host.get());
}

TEST_P(DataModule_LibraryTest, AHandleOfAnotherSessionIsRefusedAndNothingChanges)
{
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    dbSync(host.get());
    const QStringList before = params();
    auto other = openHostSession(QStringLiteral("Outra"));
    writeSessionRow(*other, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    try {
        dataModule->DBSync(other.get(), [](QObject *, const std::exception &) {});
        FAIL() << "the handle was adopted";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    // The refused call has already let go of the host's session, yet parameters and language stay,
    // and the other session's row is not consumed.
    EXPECT_FALSE(dataModule->Database1.connected());
    EXPECT_EQ(params(), before);
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(sessionRowCount(*other), 1);
    // The handler of the failed call is the one installed.
    application->handleException(nullptr, Error(QStringLiteral("x")));
    // An entry here would mean that the handler of the first dbSync() was still in place.
    EXPECT_TRUE(handled.isEmpty());
}

TEST_P(DataModule_LibraryTest, AnUnreadableSessionTableLeavesTheSessionAdoptedAndTheRestUnchanged)
{
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    dbSync(host.get());
    const QStringList before = params();
    // SQLite has a view under this name where the other engine has a table, so the drop differs.
    admin->execNative(isSqlite() ? QStringLiteral("drop view korva.korva_session")
                                 : QStringLiteral("drop table korva.korva_session cascade"));
    // Adoption comes before the rows are read, and parameters and language are replaced only after
    // a successful read.
    EXPECT_THROW(dbSync(host.get()), DatabaseError);
    EXPECT_EQ(dataModule->Database1.handle(), host.get());
    EXPECT_EQ(params(), before);
    EXPECT_EQ(language(), 2);
}

TEST_P(DataModule_LibraryTest, AdoptingRunsNoSetUpAndKeepsTheHostsCompany)
{
    // Company 5 differs from the default parameters' 1, so reading 5 back shows that the set-up of
    // a login did not run.
    host->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(5); END;"));
    dbSync(host.get());
    EXPECT_EQ(EmpresaAtual(), 5);
    dataModule->SetEmpresa(3);
    EXPECT_EQ(EmpresaAtual(), 3);
}

TEST_P(DataModule_LibraryTest, WithoutDBSyncTheFirstQueryLogsInAndSetsUp)
{
    EXPECT_EQ(EmpresaAtual(), 1);
    db::Database &db = dataModule->Database1;
    EXPECT_TRUE(db.connected());
    EXPECT_FALSE(db.isAdopted());
    EXPECT_EQ(db.session().userName().toUpper(), QStringLiteral("MARIA"));
    // Adopting replaces the own login, which is closed.
    db::Session *own = db.handle();
    dbSync(host.get());
    // The old handle is closed by now and serves only as an address to compare.
    EXPECT_NE(db.handle(), own);
    EXPECT_EQ(db.handle(), host.get());
}

TEST_P(DataModule_LibraryTest, TheDefaultCompanyOfTheParametersIsSetAfterALogin)
{
    // Blanks on both sides are accepted here, unlike the language's trailing blank; text that is
    // no number gives company 1.
    const struct {
        const char *value;
        int company;
    } cases[] = {{"4", 4}, {" 2 ", 2}, {"abc", 1}, {"", 1}};
    for (const auto &c : cases) {
        // The company is set at login, so the connection is closed for the new parameter to count
        // at the next query.
        dataModule->Database1.close();
        QStringList lines = TDataModule_Library::defaultParams().lines();
        lines.last() = QStringLiteral("DEFAULT COMPANY=") + QString::fromUtf8(c.value);
        dataModule->Database1.setParams(db::ParamList(lines));
        EXPECT_EQ(EmpresaAtual(), c.company) << c.value;
    }
    dataModule->Database1.close();
    QStringList lines = TDataModule_Library::defaultParams().lines();
    lines.removeLast();
    dataModule->Database1.setParams(db::ParamList(lines));
    EXPECT_EQ(EmpresaAtual(), 1) << "missing";
}

TEST_P(DataModule_LibraryTest, AWrongRolePasswordFailsTheQueryWithoutShowingIt)
{
    const QString wrong = randomRolePassword();
    writeSettings(wrong);
    try {
        EmpresaAtual();
        FAIL() << "the role was enabled with a wrong password";
    } catch (const DatabaseError &e) {
        // ORA-01979 is Oracle's error for a missing or invalid role password; the code must reach
        // the message, the password must not.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01979"))) << e.what();
        EXPECT_FALSE(e.message().contains(wrong));
    }
    // The login stays; the set-up stopped at the role, so no company was set.
    EXPECT_TRUE(dataModule->Database1.connected());
    writeSettings(rolePassword);
    // The failed set-up left the login open, so closing it is what makes the next query run the
    // set-up again.
    dataModule->Database1.close();
    EXPECT_EQ(EmpresaAtual(), 1) << "the module works again once the settings are right";
}

TEST_P(DataModule_LibraryTest, ARolePasswordThatCouldChangeTheStatementIsRefused)
{
    // One value would end the quoted text of a statement, one holds a blank and one is null; the
    // set-up must refuse all three.
    for (const QString &bad : {QStringLiteral("ABC'; DROP TABLE X; --"), QStringLiteral("abc def"), QString()}) {
        dataModule->Database1.close();
        writeSettings(bad);
        try {
            EmpresaAtual();
            FAIL() << "accepted";
        } catch (const DatabaseError &e) {
            // Any text contains the empty string, so the check would fail for the null password.
            if (!bad.isEmpty()) {
                EXPECT_FALSE(e.message().contains(bad)) << e.what();
            }
            EXPECT_TRUE(e.message().contains(QStringLiteral("role password"))) << e.what();
        }
    }
}

TEST_P(DataModule_LibraryTest, TranslationFileBesideTheHost)
{
    const QString path = scratch.filePath(QStringLiteral("ok.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are UTF-8 for ê and ñ. Counted from 0, language 1 is the second name listed,
        // and its section supplies the text for Cancel.
        file.write("[Languages]\nPortugu\xc3\xaas\nEspa\xc3\xb1ol\n\n[Espa\xc3\xb1ol]\nCancel=Cancelado\n");
    }
    // Taken before the second module exists, for comparison after the inner block has destroyed
    // it.
    const QString before = QCoreApplication::translate("QPlatformTheme", "Cancel");
    {
        MessageBoxAnswer none = MessageBoxAnswer::none();
        TDataModule_Library second(*application, path);
        EXPECT_TRUE(second.cxLocalizer.isActive());
        EXPECT_EQ(second.cxLocalizer.selectedLanguage(), 1);
        // Application-wide: any Qt text of the process, the host's too, while the module lives;
        // the file's text before Qt's own translation ("Cancelar").
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelado"));
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), before)
        << "the module's end gives the texts before it back";
    EXPECT_FALSE(dataModule->cxLocalizer.isActive()) << "no file, nothing loaded";
    EXPECT_TRUE(TDataModule_Library::defaultTranslationFile().endsWith(QStringLiteral("/traducaodevexpress.ini")));
}

TEST_P(DataModule_LibraryTest, ACorruptTranslationFileIsReportedAndCreationGoesOn)
{
    const QString path = scratch.filePath(QStringLiteral("bad.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This file has a section of texts but no [Languages] list.
        file.write("[Espanol]\nCancel=Cancelar\n");
    }
    // Declared before the module because the message box appears while the module is being
    // constructed.
    MessageBoxAnswer box;
    TDataModule_Library second(*application, path);
    EXPECT_TRUE(box.answered());
    EXPECT_TRUE(box.text().contains(path)) << box.text().toStdString();
    EXPECT_FALSE(second.cxLocalizer.isActive());
    EXPECT_EQ(second.Database1.params().lines().size(), 21);
}

// TEST_P bodies run only when the suite is instantiated, which happens here for the engines.
KORVA_HOST_SESSION_ENGINES(DataModule_LibraryTest);

} // namespace
} // namespace korva::test
