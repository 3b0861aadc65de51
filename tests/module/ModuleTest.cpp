/*
 * Drives the loaded module through its exported calls, as a host program would, and checks what
 * can be seen from outside: return codes, lastError(), windows, session rows and the adopted
 * database handle. A typical test writes session rows on the host's session, calls dbSync to hand
 * it over, and opens the report window with exRAnaliticoCompra, whose second argument is zero for
 * non-modal and nonzero for modal. A call that opens a modal window or a message box needs its
 * closer or answer object created beforehand. Statements that break or shift the server's state go
 * through the separate admin session.
 */
#include "tests/module/ModalWindowCloser.h"
#include "tests/module/ModuleFixture.h"

#include "platform/text/FormatSettings.h"
#include "support/MessageBoxes.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <utility>

namespace korva::test {
namespace {

TEST_P(ModuleTest, LoadCreatesTheModuleWideObjectsOnceAndInOrder)
{
    const QList<QWidget *> apps = windowsNamed(QStringLiteral("ModuleApplication"));
    ASSERT_EQ(apps.size(), 1);
    QStringList created;
    // Qt keeps children in the order they were added, so this list shows the order of creation.
    // Children that are not windows are left out.
    for (QObject *child : apps.first()->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow())
            created << w->objectName();
    EXPECT_EQ(created.join(u' ').toStdString(), kModuleWindows.join(u' ').toStdString());
    ASSERT_NE(component(), nullptr);
    EXPECT_FALSE(component()->connected()) << "no database access at load";
    EXPECT_EQ(text::FormatSettings::module().shortDateFormat, QStringLiteral("dd/mm/yyyy"));

    // The addresses are kept to compare after DBSync: the same pointers show that the hand-over
    // reuses the objects made at load instead of making new ones.
    const QWidget *erro = windowsNamed(QStringLiteral("F_Erro")).value(0);
    const db::Database *database = component();
    ASSERT_EQ(dbSync(host.get()), 0) << module->lastError();
    EXPECT_EQ(windowsNamed(QStringLiteral("F_Erro")), QList<QWidget *>{const_cast<QWidget *>(erro)});
    EXPECT_EQ(component(), database);
    for (const QString &name : kModuleWindows)
        EXPECT_EQ(windowsNamed(name).size(), 1) << name.toStdString();
}

TEST_P(ModuleTest, DBSyncTakesTheHostsRows)
{
    // The last argument sets the order, not the order of writing: LANGUAGE has 1 and comes out
    // before SERVER NAME with 2. The marker *BDE* is dropped wherever it stands, so *BDE*A*BDE*B
    // becomes AB, and a null value leaves an empty text after the equals sign.
    writeSessionRow(*host, QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("X"), 2);
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    writeSessionRow(*host, QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("v"), 3);
    writeSessionRow(*host, QStringLiteral("*BDE*VAZIO"), QVariant(), 4);
    ASSERT_EQ(dbSync(host.get()), 0) << module->lastError();
    EXPECT_EQ(params(), (QStringList{"LANGUAGE=3", "SERVER NAME=X", "AB=v", "VAZIO="}));
    EXPECT_EQ(language(), 3);
    // DBSync uses up the rows it reads, so a later call cannot take them a second time.
    EXPECT_EQ(sessionRowCount(*host), 0);
    EXPECT_EQ(component()->handle(), host.get());
    EXPECT_STREQ(module->lastError(), "");
}

TEST_P(ModuleTest, ABadLanguageNoRowsAndARepeatedDBSyncGiveLanguageOne)
{
    // Each fallback starts from a language other than 1; otherwise a value that was merely left
    // alone would look the same as a reset.
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    ASSERT_EQ(dbSync(host.get()), 0);
    EXPECT_EQ(language(), 2);
    // The trailing space alone makes the value bad: "2 " is not trimmed to 2 but gives language 1.
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2 "), 1);
    ASSERT_EQ(dbSync(host.get()), 0);
    EXPECT_EQ(language(), 1);
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    ASSERT_EQ(dbSync(host.get()), 0);
    EXPECT_EQ(language(), 3);
    // No rows were written since the last call, so this one finds none: the earlier LANGUAGE=3 is
    // cleared, not kept.
    ASSERT_EQ(dbSync(host.get()), 0);
    EXPECT_TRUE(params().isEmpty());
    EXPECT_EQ(language(), 1);
}

TEST_P(ModuleTest, AHandleOfAnotherSessionIsRefusedAndTheSessionIsUnchanged)
{
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    ASSERT_EQ(dbSync(host.get()), 0);
    const QStringList before = params();
    // The second session has its own row with language 3, so reading it by mistake would show in
    // params() and language().
    auto other = openHostSession(QStringLiteral("Outra"));
    writeSessionRow(*other, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    EXPECT_EQ(dbSync(other.get()), -1);
    EXPECT_STREQ(module->lastError(), "Database handle owned by a different session");
    // A refusal also lets go of the session adopted before, while the parameters and the language
    // stay. The other session's row is still there, so the refusal comes before any row is used
    // up.
    EXPECT_FALSE(component()->connected());
    EXPECT_EQ(params(), before);
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(sessionRowCount(*other), 1);
    // The module keeps working once it gets its own session back.
    EXPECT_EQ(dbSync(host.get()), 0);
    EXPECT_EQ(component()->handle(), host.get());
}

TEST_P(ModuleTest, ASessionTableThatCannotBeReadGoesBackToTheHost)
{
    writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    ASSERT_EQ(dbSync(host.get()), 0);
    // The object is a view on SQLite and a table on the other engine, so each needs its own DROP.
    admin->execNative(isSqlite() ? QStringLiteral("drop view korva.korva_session")
                                 : QStringLiteral("drop table korva.korva_session cascade"));
    EXPECT_EQ(dbSync(host.get()), -1);
    EXPECT_STRNE(module->lastError(), "");
    // The adoption comes before the rows are read and is not undone when the read fails;
    // parameters and language keep their values from the first call.
    EXPECT_EQ(component()->handle(), host.get()) << "still adopted";
    EXPECT_EQ(params(), QStringList{"LANGUAGE=2"});
    EXPECT_EQ(language(), 2);
    // The company is set through the host's handle and read through the module's query. Seeing 3
    // there shows that both use one session.
    host->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;"));
    EXPECT_EQ(currentCompany(), 3) << "queries still run on the host's session";
}

TEST_P(ModuleTest, AWrongRolePasswordIsShownWithoutItAndTheModuleWorksOnAfterDBSync)
{
    const QString wrong = randomRolePassword();
    writeSettings(wrong);
    {
        // Before DBSync the plain box shows the failure of the window's first query.
        MessageBoxAnswer box;
        // The call returns 0 although the login fails: the failure goes to the user in a box, not
        // to the caller as a return code. The box may come after the call has returned, hence the
        // wait.
        ASSERT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0) << module->lastError();
        ASSERT_TRUE(box.wait());
        EXPECT_TRUE(box.text().contains(QStringLiteral("ORA-01979"))) << box.text().toStdString();
        EXPECT_FALSE(box.text().contains(wrong));
    }
    ASSERT_EQ(dbSync(host.get()), 0) << module->lastError();
    host->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(4); END;"));
    EXPECT_EQ(currentCompany(), 4);
}

TEST_P(ModuleTest, WithoutDBSyncTheFirstQueryLogsInAndSetsUp)
{
    MessageBoxAnswer noBox = MessageBoxAnswer::none();
    ASSERT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0) << module->lastError();
    EXPECT_EQ(visibleWindowsNamed(kReportWindow), 1);
    ASSERT_TRUE(component()->connected());
    // Connected but not adopted means that the module opened this session itself; the host's
    // handle was never passed to it.
    EXPECT_FALSE(component()->isAdopted());
    EXPECT_EQ(currentCompany(), 1) << "the default company of the own login";
}

TEST_P(ModuleTest, TheClockCheckGuardsOnlyTheModalWindow)
{
    ASSERT_EQ(dbSync(host.get()), 0);
    // The limit is 10800 seconds. Offsets of 10800, 10740 and -10740 let the window open; 10860
    // and -10860 are refused.
    const qint64 threeHours = 3 * 3600;
    // A minute inside or outside the limit: the query's own seconds cannot move a case across it.
    // Exactly three hours ahead is safe too: the server's whole seconds, read first, can only
    // bring it nearer to the local clock read afterwards.
    for (qint64 offset : {threeHours, threeHours - 60, -(threeHours - 60)}) {
        setClockOffset(offset);
        // The modal call comes back only when its window closes, so the closer's timer has to be
        // running already; without it the test would hang here.
        ModalWindowCloser closer(kReportWindow);
        EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 1), 0) << module->lastError();
        EXPECT_TRUE(closer.shown()) << offset;
        EXPECT_TRUE(windowsNamed(kReportWindow).isEmpty()) << "the modal window is released";
    }
    // Any nonzero byte means modal.
    for (auto [offset, modal] : {std::pair<qint64, unsigned char>{threeHours + 60, 1}, {-(threeHours + 60), 255}}) {
        setClockOffset(offset);
        ModalWindowCloser closer(kReportWindow);
        MessageBoxAnswer box;
        // A refusal for the clock still returns 0: the user has been told by the warning, and the
        // host gets no error.
        EXPECT_EQ(module->exRAnaliticoCompra(nullptr, modal), 0) << module->lastError();
        EXPECT_TRUE(box.answered());
        EXPECT_EQ(box.text(), QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_FALSE(closer.shown()) << offset;
        EXPECT_TRUE(windowsNamed(kReportWindow).isEmpty()) << "the refused window is released";
    }
    // 86400 seconds is far past the limit, yet a non-modal window opens without a box, because
    // this path does not compare the clocks.
    setClockOffset(24 * 3600);
    MessageBoxAnswer noBox = MessageBoxAnswer::none();
    EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0);
    EXPECT_EQ(visibleWindowsNamed(kReportWindow), 1);
}

TEST_P(ModuleTest, TwoNonModalWindowsStayOpenSideBySide)
{
    ASSERT_EQ(dbSync(host.get()), 0);
    EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0);
    EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0);
    const QList<QWidget *> windows = windowsNamed(kReportWindow);
    ASSERT_EQ(windows.size(), 2);
    // Each call makes a window of its own instead of raising the one already open.
    EXPECT_NE(windows[0], windows[1]);
    EXPECT_EQ(visibleWindowsNamed(kReportWindow), 2);
}

// The window's code fields open the module's own lookup dialogs, handed in when it is made.
TEST_P(ModuleTest, TheWindowsLookupsAreTheModulesOwn)
{
    ASSERT_EQ(dbSync(host.get()), 0);
    EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0);
    QWidget *window = windowsNamed(kReportWindow).value(0);
    ASSERT_NE(window, nullptr);
    const std::pair<const char *, const char *> lookups[] = {{"Edit_Familia", "F_PesquisaGlobal"},
                                                             {"edtMoeda", "F_PesquisaGlobal5"}};
    for (const auto &[field, dialog] : lookups) {
        auto *edit = window->findChild<QWidget *>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        // A new closer for each field starts with shown() false, so the first lookup cannot count
        // for the second. F3 opens the dialog modally, and the key click returns after the closer
        // has rejected it.
        const ModalWindowCloser closer{QString::fromLatin1(dialog)};
        QTest::keyClick(edit, Qt::Key_F3);
        EXPECT_TRUE(closer.shown()) << field;
    }
}

TEST_P(ModuleTest, AServerClockThatCannotBeReadGoesBackToTheHost)
{
    ASSERT_EQ(dbSync(host.get()), 0);
    // The module is not told that the session is gone; it finds out when the modal call reads the
    // server's clock. That failure comes back as -1, and no window is left behind.
    host.reset(); // the host closed its session
    EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 1), -1);
    EXPECT_STRNE(module->lastError(), "");
    EXPECT_TRUE(windowsNamed(kReportWindow).isEmpty());
    // Back with a new session, the module works again.
    host = openHostSession();
    ASSERT_EQ(dbSync(host.get()), 0);
    ModalWindowCloser closer(kReportWindow);
    EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 1), 0) << module->lastError();
    EXPECT_TRUE(closer.shown());
}

// Qt's own dialogs speak the module's language while it lives (Qt's translations, Debian's
// qt6-translations-l10n), and Qt's English again after LibExit.
TEST_P(ModuleTest, QtsOwnTextsSpeakTheModulesLanguageUntilLibExit)
{
    // A new box is built for every reading, because a button takes its text when it is made and
    // would not follow a later change of language.
    const auto yes = [] {
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Yes)->text() + u'|' + box.button(QDialogButtonBox::Cancel)->text();
    };
    const auto print = [] { return QCoreApplication::translate("QPrintDialog", "Print"); };
    const struct {
        const char *language;
        const char *buttons;
        const char *print;
    } cases[] = {
        {"2", "&Sí|Cancelar", "Imprimir"},
        {"3", "&Yes|Cancel", "Print"},
        {"1", "&Sim|Cancelar", "Imprimir"},
    };
    // The order matters: Portuguese comes last, so the English texts expected after LibExit can
    // only come from the release and not from language 3.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        writeSessionRow(*host, QStringLiteral("*BDE*LANGUAGE"), QString::fromUtf8(c.language), 1);
        ASSERT_EQ(dbSync(host.get()), 0) << module->lastError();
        EXPECT_EQ(yes(), QString::fromUtf8(c.buttons));
        EXPECT_EQ(print(), QString::fromUtf8(c.print));
    }
    EXPECT_EQ(module->libExit(), 0);
    EXPECT_EQ(yes(), QStringLiteral("&Yes|Cancel"));
    EXPECT_EQ(print(), QStringLiteral("Print"));
}

TEST_P(ModuleTest, LibExitReleasesOnceAndTheModuleThenRefusesCalls)
{
    ASSERT_EQ(dbSync(host.get()), 0);
    ASSERT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0);
    EXPECT_EQ(module->libExit(), 0);
    for (const QString &name : kModuleWindows)
        EXPECT_TRUE(windowsNamed(name).isEmpty()) << name.toStdString();
    EXPECT_EQ(component(), nullptr) << "the data module is released";
    // LibExit takes down the module-wide windows but leaves the open report window, whose code is
    // still loaded.
    EXPECT_EQ(visibleWindowsNamed(kReportWindow), 1) << "a non-modal window stays until the module is unloaded";
    // A second release is accepted and does nothing more, whereas the other calls now return -1.
    // TearDown relies on this when a test has already called LibExit.
    EXPECT_EQ(module->libExit(), 0);
    EXPECT_EQ(dbSync(host.get()), -1);
    EXPECT_STRNE(module->lastError(), "");
    EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 0), -1);

    // Unloading destroys what LibExit left: the report window and the application window must not
    // outlive the code behind them.
    module.reset();
    EXPECT_FALSE(LoadedModule::resident());
    EXPECT_TRUE(windowsNamed(kReportWindow).isEmpty());
    EXPECT_TRUE(windowsNamed(QStringLiteral("ModuleApplication")).isEmpty());
}

KORVA_HOST_SESSION_ENGINES(ModuleTest);

} // namespace
} // namespace korva::test
