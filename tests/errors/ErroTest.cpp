/*
 * Drives the error window through Translate, which takes one of two paths by the failure's text.
 * Text with the accounting marker has the waiting inconsistencies recorded on the server, listed
 * in a window of their own and then cleared; other text is looked up in korva.mensagem_erro and
 * shown in the memo, with the raw text kept for copying. Tests either call Translate directly,
 * where a second failure comes out as an exception, or go through the application's
 * handleException, where it ends in a plain message box. Since the windows are modal, a test acts
 * on them from a ModalWatcher callback and checks names, texts and rows once the call has
 * returned.
 */
#include "errors/Erro.h"

#include "errors/ProcessarContabilizacaoInconsistencia.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/ui/ModuleApplication.h"
#include "server/StandIn.h"
#include "support/EngineTest.h"
#include "support/MessageBoxes.h"
#include "support/Screenshots.h"
#include "tests/errors/ModalWatcher.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace korva;

namespace {

// The headings over the two parts of the copied text, which copyLayout puts together.
const QString exibida = QStringLiteral("****** Mensagem Exibida ******");
const QString tecnica = QStringLiteral("****** Mensagem Técnica ******");

// The error window of a module over a fresh stand-in, installed as the module's failure handler.
class ErroTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        standin::create(*session, standin::Content::Empty);
        application = std::make_unique<ui::ModuleApplication>();
        erro = application->createForm<TF_Erro>();
        application->setExceptionHandler(
            [this](QObject *sender, const std::exception &failure) { erro->Translate(sender, failure); });
        QGuiApplication::clipboard()->clear();
    }
    // The application goes while the base class still holds its session and database. `erro` is a
    // plain pointer that the fixture does not delete, and it must not be used after this.
    void TearDown() override
    {
        application.reset();
        EngineTest::TearDown();
    }

    // Stores a wording for failures whose text contains `trecho`: "ORA-00001" fits "ORA-00001:
    // unique constraint ...". A null `mensagem` becomes SQL NULL, an empty one ''. Both values go
    // into a single arg call, so a "%2" inside `trecho` is not taken for a placeholder.
    void message(const QString &trecho, const QString &mensagem)
    {
        session->execNative(QStringLiteral("INSERT INTO korva.mensagem_erro (trecho, mensagem) VALUES (%1, %2)")
                                .arg(quoted(trecho), mensagem.isNull() ? QStringLiteral("NULL") : quoted(mensagem)));
    }
    // Adds a row that waits to be recorded, for company 1. `data` is the day alone, such as
    // 2024-03-15, and midnight is appended. The values go between quotes as they are, so they must
    // hold no apostrophe.
    void pending(const QString &data, const QString &especie, const QString &documento)
    {
        session->execNative(
            QStringLiteral("INSERT INTO korva_fis.inconsistencia_pendente (codigo_empresa, data, chave, "
                           "especie, documento, descricao_erro) VALUES (1, '%1 00:00:00', 10, '%2', '%3', "
                           "'Conta contábil não informada')")
                .arg(data, especie, documento));
    }
    // The query is given no session, so the database must have a working handle: ErroPrivilegeTest
    // puts the administrator's session back before it counts.
    qint64 count(const QString &table)
    {
        db::Query query;
        query.setSql({QStringLiteral("select count(*) n from ") + table});
        query.open();
        return query.field(0).asInteger();
    }
    // What "Copiar informações técnicas" puts on the clipboard: the memo's and the stored
    // technical text as the window holds them now.
    QString copied()
    {
        // Cleared first, so that a copy that does nothing gives an empty text and not the previous
        // one. Triggering the action directly works with the window hidden, which popupClick
        // cannot do.
        QGuiApplication::clipboard()->clear();
        erro->Copiarinformaestcnicas1()->trigger();
        return QGuiApplication::clipboard()->text();
    }
    // Both texts stand under their headings with a blank line between the parts and CR LF
    // throughout. With an empty memo the first heading is followed by three CR LF in a row, as
    // NullWordingLeavesTheMemoEmpty spells out.
    static QString copyLayout(const QString &memo, const QString &technical)
    {
        return exibida + "\r\n" + memo + "\r\n\r\n" + tecnica + "\r\n" + technical + "\r\n";
    }
    // A message-path failure whose wording differs from its raw text, so that the window holds
    // two different texts.
    void earlierFailure()
    {
        message(QStringLiteral("ORA-00001"), kWording);
        translate(kRaw);
        ASSERT_EQ(copied(), copyLayout(kWording, kRaw));
    }
    // The two texts have no words in common, so a memo and a technical text that changed places
    // would be noticed.
    static inline const QString kRaw = QStringLiteral("ORA-00001: unique constraint (KORVA.PK_X) violated");
    static inline const QString kWording = QStringLiteral("Registro duplicado.");

    // Makes an SQL literal by doubling each apostrophe: D'Oeste becomes 'D''Oeste'. The text is
    // taken by value because replace changes it in place.
    static QString quoted(QString text)
    {
        return QLatin1Char('\'') + text.replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
    }

    // Translates a failure with `text`, handing each modal window shown to `onShown` (which
    // closes it); the names of the windows shown.
    QStringList translate(const QString &text, const std::function<void(QWidget *)> &onShown = closeWithOk)
    {
        // The watcher has to exist before Translate, which does not return while a modal window is
        // open; a callback that leaves the window open would therefore hold up the test. An
        // exception from Translate passes through to the caller.
        test::ModalWatcher watcher(onShown);
        erro->Translate(nullptr, DatabaseError(text));
        return watcher.shown();
    }
    // Finds the button by object name, so it serves any window that has a "SpeedButton1".
    // ASSERT_NE returns from the function it stands in, which is why this one, like popupClick,
    // returns void.
    static void closeWithOk(QWidget *window)
    {
        auto *button = window->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
        ASSERT_NE(button, nullptr) << window->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the memo's pop-up menu with a right click and clicks `item` in it.
    void popupClick(const QString &item)
    {
        // The right click is sent to the native window at the memo's point (20, 20), converted to
        // the form's coordinates, so that it takes the way of a real click. The item's place is
        // asked for only once the menu is on screen, since its layout has to be settled by then.
        QPlainTextEdit *memo = erro->Memo1();
        QTest::mouseClick(erro->windowHandle(), Qt::RightButton, {}, memo->mapTo(erro, QPoint(20, 20)));
        QMenu *menu = erro->PopupMenu1();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *action = menu->findChild<QAction *>(item);
        ASSERT_NE(action, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    std::unique_ptr<ui::ModuleApplication> application;
    TF_Erro *erro = nullptr;
};

// The server's wording in the memo, its lines apart whatever the break, and the copy of both
// texts; Enter in the memo closes the window.
TEST_P(ErroTest, MessagePathShowsTheServerWordingAndCopiesBothTexts)
{
    // Two lines with a bare LF, to show below that the technical text is copied unchanged.
    const QString raw = QStringLiteral("ORA-00001: unique constraint (KORVA.PK_X) violated\nORA-06512: at line 3");
    for (const QString &breakText : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
        SCOPED_TRACE(breakText.toStdString() == "\n" ? "LF" : breakText.size() == 2 ? "CR LF" : "CR");
        // The previous round's wording has the same excerpt and would compete with this one.
        session->execNative(QStringLiteral("DELETE FROM korva.mensagem_erro"));
        message(QStringLiteral("ORA-00001"),
                QStringLiteral("Registro duplicado.") + breakText + QStringLiteral("Verifique o código."));

        // -1 is neither Accepted nor Rejected, so a window that never reports its end is noticed.
        int result = -1;
        const QStringList shown = translate(raw, [&](QWidget *window) {
            EXPECT_EQ(window, erro);
            EXPECT_EQ(QApplication::focusWidget(), erro->Memo1());
            EXPECT_EQ(erro->Memo1()->document()->blockCount(), 2);
            EXPECT_EQ(erro->Memo1()->document()->findBlockByNumber(1).text(), QStringLiteral("Verifique o código."));
            popupClick(QStringLiteral("Copiarinformaestcnicas1"));
            // The slot writes to a local of this round while `erro` lives on. As a single-shot
            // connection it is gone after the first close, so the next round's close does not
            // write to a variable that no longer exists.
            QObject::connect(
                erro, &QDialog::finished, erro, [&](int r) { result = r; }, Qt::SingleShotConnection);
            QTest::keyClick(erro->Memo1(), Qt::Key_Return);
        });
        EXPECT_EQ(shown, QStringList{QStringLiteral("F_Erro")});
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_FALSE(erro->isVisible());
        // The memo's lines are joined with CR LF whichever break was stored, whereas the raw text
        // in the clipboard keeps its LF.
        EXPECT_EQ(erro->memoText(), QStringLiteral("Registro duplicado.\r\nVerifique o código."));
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  exibida + "\r\nRegistro duplicado.\r\nVerifique o código.\r\n\r\n" + tecnica + "\r\n" + raw + "\r\n");
    }
}

TEST_P(ErroTest, NullWordingLeavesTheMemoEmpty)
{
    // The excerpt matches but its wording is NULL. That differs from having no match, where the
    // raw text itself is shown.
    message(QStringLiteral("ORA-01400"), QString());
    translate(QStringLiteral("ORA-01400: cannot insert NULL"), [&](QWidget *) {
        EXPECT_TRUE(erro->Memo1()->toPlainText().isEmpty());
        popupClick(QStringLiteral("Copiarinformaestcnicas1"));
        QTest::mouseClick(erro->SpeedButton1(), Qt::LeftButton);
    });
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              exibida + "\r\n\r\n\r\n" + tecnica + "\r\nORA-01400: cannot insert NULL\r\n");
}

// Without a matching excerpt the server gives the text back; "Fechar" closes; Esc does not.
TEST_P(ErroTest, FecharClosesAndEscDoesNot)
{
    // Esc would normally reject a dialog, so the window has to be still visible before "Fechar" is
    // clicked.
    const QStringList shown = translate(QStringLiteral("Falha sem trecho"), [&](QWidget *) {
        EXPECT_EQ(erro->memoText(), QStringLiteral("Falha sem trecho"));
        QTest::keyClick(erro->Memo1(), Qt::Key_Escape);
        EXPECT_TRUE(erro->isVisible());
        popupClick(QStringLiteral("Fechar1"));
    });
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(erro->isVisible());
}

// The marker is case-sensitive: in small letters the failure takes the message path and
// nothing is recorded.
TEST_P(ErroTest, LowerCaseMarkerTakesTheMessagePath)
{
    // A waiting row is there to be moved, so the counts of 0 recorded and 1 waiting show that the
    // accounting path was not entered.
    pending(QStringLiteral("2024-03-15"), QStringLiteral("NFE"), QStringLiteral("123"));
    const QStringList shown = translate(QStringLiteral("ORA-20001: ctb_online: lançamento recusado"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("F_Erro")});
    EXPECT_EQ(erro->memoText(), QStringLiteral("ORA-20001: ctb_online: lançamento recusado"));
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_pendente")), 1);
}

// "CTB_ONLINE" after a server error number: the recorded inconsistencies are listed, in date
// and species order; the error window stays hidden and keeps its texts; afterwards the window is
// released and the recorded rows are gone.
TEST_P(ErroTest, AccountingMarkerListsTheInconsistencies)
{
    // Fills both texts of the error window first, so that the check after the listing can tell
    // whether the accounting path touched them.
    earlierFailure();
    // Added out of order on purpose. By date and then species the list must read 100 (15th, CTE),
    // 200 (15th, NFE), 300 (16th, NFE).
    pending(QStringLiteral("2024-03-16"), QStringLiteral("NFE"), QStringLiteral("300"));
    pending(QStringLiteral("2024-03-15"), QStringLiteral("NFE"), QStringLiteral("200"));
    pending(QStringLiteral("2024-03-15"), QStringLiteral("CTE"), QStringLiteral("100"));

    // Becomes null by itself when the window is destroyed, which is how its release is seen.
    QPointer<QWidget> listed;
    const QStringList shown =
        translate(QStringLiteral("ORA-20001: CTB_ONLINE: contabilização recusada"), [&](QWidget *window) {
            listed = window;
            EXPECT_FALSE(erro->isVisible());
            auto *view = window->findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1"));
            ASSERT_NE(view, nullptr);
            QAbstractItemModel *model = view->model();
            ASSERT_EQ(model->rowCount(), 3);
            QStringList documentos;
            for (int row = 0; row < 3; ++row)
                documentos << model->index(row, 4).data().toString();
            EXPECT_EQ(documentos, (QStringList{"100", "200", "300"}));
            EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESAFooter"))->text(),
                      QStringLiteral("Total:3"));
            QTest::keyClick(view, Qt::Key_Escape);
        });
    EXPECT_EQ(shown, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    // A deletion asked for with deleteLater waits for the event loop; this carries it out now, so
    // that the next check sees its effect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listed.isNull());
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_pendente")), 0);
    EXPECT_EQ(copied(), copyLayout(kWording, kRaw)) << "the memo and the technical text are those of before";

    // The window must still serve the message path after a listing, with both texts replaced by
    // the new failure's.
    QGuiApplication::clipboard()->clear();
    translate(QStringLiteral("Mensagem seguinte"), [&](QWidget *) {
        EXPECT_EQ(erro->memoText(), QStringLiteral("Mensagem seguinte"));
        popupClick(QStringLiteral("Copiarinformaestcnicas1"));
        QTest::mouseClick(erro->SpeedButton1(), Qt::LeftButton);
    });
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(tecnica + "\r\nMensagem seguinte\r\n"));
}

// Nothing recorded: no window, yet the reset and the deletion run.
TEST_P(ErroTest, AccountingMarkerWithoutRowsStillCleansUp)
{
    // With no rows, the counts would be 0 whether or not anything was deleted, so the statements
    // themselves are observed: by a trace on SQLite, by triggers on PostgreSQL.
    QStringList statements;
    if (isSqlite()) {
        // The callback captures nothing, as a C function pointer requires, and gets the list
        // through the context pointer. For this kind of event the last argument is the statement's
        // text.
        sqlite3_trace_v2(
            session->sqliteConnection(), SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *, void *sql) {
                static_cast<QStringList *>(context)->append(QString::fromUtf8(static_cast<const char *>(sql)));
                return 0;
            },
            &statements);
    } else {
        // The triggers are per statement because those fire even when a DELETE finds no row; a
        // per-row trigger would stay silent here.
        session->execNative(
            QStringLiteral("CREATE TABLE public.apagado (tabela text);"
                           "CREATE FUNCTION public.registra_apagado() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN INSERT INTO public.apagado VALUES (TG_TABLE_NAME); RETURN NULL; END $$;"
                           "CREATE TRIGGER apagado AFTER DELETE ON korva_fis.inconsistencia_contabilizacao "
                           "FOR EACH STATEMENT EXECUTE FUNCTION public.registra_apagado();"
                           "CREATE TRIGGER apagado AFTER DELETE ON korva_fis.inconsistencia_pendente "
                           "FOR EACH STATEMENT EXECUTE FUNCTION public.registra_apagado();"));
    }

    const QStringList shown = translate(QStringLiteral("ORA-20001: CTB_ONLINE"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();

    if (isSqlite()) {
        // The trace holds a pointer to the local list and has to end before the list does.
        sqlite3_trace_v2(session->sqliteConnection(), 0, nullptr, nullptr);
        const QString run = statements.join(u'\n');
        EXPECT_TRUE(run.contains(QStringLiteral("zera_inconsistencia"), Qt::CaseInsensitive)) << run.toStdString();
        EXPECT_TRUE(
            run.contains(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao"), Qt::CaseInsensitive))
            << run.toStdString();
    } else {
        db::Query deleted;
        // Sorted by name, so the check does not depend on which table is cleared first.
        deleted.setSql({QStringLiteral("select tabela from public.apagado order by tabela")});
        deleted.open();
        QStringList tables;
        for (; !deleted.eof(); deleted.next())
            tables << deleted.field(0).asString();
        EXPECT_EQ(tables, (QStringList{"inconsistencia_contabilizacao", "inconsistencia_pendente"}));
    }
}

// The server goes away while the inconsistencies are listed: the clean-up fails, the window is
// released all the same, and the failure reaches the module's plain box with the original text.
TEST_P(ErroTest, ServerGoneWhileListingReportsBothFailures)
{
    pending(QStringLiteral("2024-03-15"), QStringLiteral("NFE"), QStringLiteral("200"));
    QPointer<QWidget> listed;
    // The handle is taken away while the list is open, so recording and reading have succeeded and
    // the clean-up after the close is the first step to fail.
    test::ModalWatcher watcher([&](QWidget *window) {
        listed = window;
        database->setHandle(nullptr);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    test::MessageBoxAnswer answer;
    application->handleException(nullptr, DatabaseError(QStringLiteral("ORA-20001: CTB_ONLINE")));
    // value(0) gives an empty string when nothing was shown, so the check fails without reading
    // past the end of the list.
    EXPECT_EQ(watcher.shown().value(0), QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listed.isNull());
    ASSERT_TRUE(answer.answered());
    EXPECT_TRUE(answer.text().startsWith(QStringLiteral("ORA-20001: CTB_ONLINE"))) << answer.text().toStdString();
    // A longer text than the original means that the second failure was added to it; its wording
    // is left open.
    EXPECT_GT(answer.text().size(), QStringLiteral("ORA-20001: CTB_ONLINE").size());
}

// The wording cannot be read: the error window stays hidden and the module's plain box shows the
// original failure and why it could not be translated. The new raw text is stored all the same;
// the memo keeps the earlier wording.
TEST_P(ErroTest, FailingWordingQueryShowsThePlainBox)
{
    earlierFailure();
    // Only now, because earlierFailure needs the server to store and read its wording.
    database->setHandle(nullptr);
    test::MessageBoxAnswer answer;
    test::ModalWatcher watcher([](QWidget *) {});
    application->handleException(nullptr, DatabaseError(QStringLiteral("ORA-00942: table or view does not exist")));
    ASSERT_TRUE(answer.answered());
    EXPECT_TRUE(answer.text().startsWith(QStringLiteral("ORA-00942: table or view does not exist\n\n")))
        << answer.text().toStdString();
    EXPECT_TRUE(watcher.shown().isEmpty());
    // Copying uses what the window holds and needs no server. The old wording beside the new raw
    // text shows that the raw text is stored before the wording is asked for.
    EXPECT_EQ(copied(), copyLayout(kWording, QStringLiteral("ORA-00942: table or view does not exist")));
}

// The recording of the inconsistencies fails on the server: no window is made or shown, nothing
// is cleared (the waiting and the recorded rows stay), the error window keeps its texts, and the
// failure reaches the module's plain box after the original text.
TEST_P(ErroTest, FailingRecordingShowsNothingAndClearsNothing)
{
    earlierFailure();
    pending(QStringLiteral("2024-03-15"), QStringLiteral("NFE"), QStringLiteral("200"));
    // With one waiting and one recorded row, either mistake changes a count: moving the waiting
    // row would give 0 and 2, clearing would give 0 and 0. Both must still be 1 at the end.
    session->execNative(
        QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
                       "especie, documento, descricao_erro) VALUES (1, '2024-03-14 00:00:00', 9, 'NFE', "
                       "'100', 'Registrada antes')"));
    const char *refusal = "ORA-20999: gravacao de inconsistencias indisponivel";
    if (isSqlite()) {
        // Registering the same name with the same number of arguments replaces the function on
        // this connection. The message travels as user data; it is a string literal that lives as
        // long as the program, so no destructor is passed. The cast is needed because the
        // parameter is a plain void pointer.
        const int rc = sqlite3_create_function_v2(
            session->sqliteConnection(), "korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0,
            SQLITE_UTF8 | SQLITE_DIRECTONLY, const_cast<char *>(refusal),
            [](sqlite3_context *context, int, sqlite3_value **) {
                // -1 tells SQLite to read the message up to its terminating zero.
                sqlite3_result_error(context, static_cast<const char *>(sqlite3_user_data(context)), -1);
            },
            nullptr, nullptr, nullptr);
        ASSERT_EQ(rc, SQLITE_OK);
    } else {
        session->execNative(
            QStringLiteral("CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia() "
                           "RETURNS void LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%1'; END $$")
                .arg(QLatin1String(refusal)));
    }

    test::ModalWatcher watcher(closeWithOk);
    test::MessageBoxAnswer answer;
    application->handleException(nullptr, DatabaseError(QStringLiteral("ORA-20001: CTB_ONLINE")));
    EXPECT_TRUE(watcher.shown().isEmpty()) << watcher.shown().join(u',').toStdString();
    // The watcher reports only windows that were shown; allWidgets includes hidden ones too and so
    // catches a window that was made and left unseen.
    const QWidgetList widgets = QApplication::allWidgets();
    EXPECT_TRUE(std::none_of(widgets.begin(), widgets.end(), [](QWidget *w) {
        return qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w) != nullptr;
    })) << "no accounting window is made";
    ASSERT_TRUE(answer.answered());
    // The box holds the original text, a blank line and then the second failure.
    EXPECT_TRUE(answer.text().startsWith(QStringLiteral("ORA-20001: CTB_ONLINE\n\n"))) << answer.text().toStdString();
    EXPECT_TRUE(answer.text().contains(QLatin1String(refusal))) << answer.text().toStdString();
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_pendente")), 1);
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 1);
    EXPECT_EQ(copied(), copyLayout(kWording, kRaw));
}

TEST_P(ErroTest, Screenshot)
{
    message(QStringLiteral("ORA-02292"),
            QStringLiteral("Este registro não pode ser excluído: há outros registros que dependem dele."));
    translate(QStringLiteral("ORA-02292: integrity constraint (KORVA.FK_NOTA) violated - child record found"),
              [&](QWidget *window) {
                  // Grabbed inside the callback, while the window is still open and laid out.
                  test::saveScreenshot(window->grab().toImage(), QStringLiteral("error-window.png"));
                  EXPECT_EQ(window->size(), QSize(479, 208));
                  closeWithOk(window);
              });
}

KORVA_INSTANTIATE_ENGINES(ErroTest);

// A user who may record and clear the inconsistencies but not read them: the list cannot be
// made, yet the clean-up runs before the failure leaves.
class ErroPrivilegeTest : public ErroTest {};

TEST_P(ErroPrivilegeTest, UnreadableListStillClearsTheRecordedRows)
{
    const QString password = qEnvironmentVariable("KORVA_TEST_PG_PASSWORD");
    standin::createUser(*session, QStringLiteral("MARIA"), password);
    // The right is withdrawn from the group role and not from MARIA by name. Recording and
    // deleting are left alone, so the reading of the list is the step that fails.
    session->execNative(QStringLiteral("REVOKE SELECT ON korva_fis.inconsistencia_contabilizacao FROM ") +
                        db::quoteIdentifier(standin::postgresGroupRole(*session)));
    pending(QStringLiteral("2024-03-15"), QStringLiteral("NFE"), QStringLiteral("200"));
    const auto maria = db::Session::open(server.address, QStringLiteral("MARIA"), password);
    // The database gets a bare pointer, so `maria` has to stay alive until the handle is changed
    // back below.
    database->setHandle(maria.get());

    test::ModalWatcher watcher(closeWithOk);
    // Translate is called directly, since handleException would turn the exception into a box. The
    // message must name the table that could not be read, which tells this failure from one in the
    // clean-up's other steps.
    EXPECT_THAT([&] { erro->Translate(nullptr, DatabaseError(QStringLiteral("ORA-20001: CTB_ONLINE"))); },
                ::testing::ThrowsMessage<DatabaseError>(::testing::HasSubstr("inconsistencia_contabilizacao")));
    EXPECT_TRUE(watcher.shown().isEmpty());

    // The counts need a user who may read the table, and the database must not keep a handle to
    // `maria` beyond this test.
    database->setHandle(session.get());
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_pendente")), 0);
}

// PostgreSQL alone, because SQLite has no users or grants from which a right could be withdrawn.
INSTANTIATE_TEST_SUITE_P(Engines, ErroPrivilegeTest, ::testing::Values(test::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineName(info.param); });

} // namespace
