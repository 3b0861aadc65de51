#include "errors/ProcessarContabilizacaoInconsistencia.h"

#include "errors/InconsistenciaGridModel.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/reporting/Report.h"
#include "platform/text/Conversions.h"
#include "platform/ui/ModuleApplication.h"
#include "server/StandIn.h"
#include "support/EngineTest.h"
#include "support/PdfTools.h"
#include "support/PrintDialogs.h"
#include "support/Screenshots.h"
#include "tests/errors/ModalWatcher.h"

#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korva;

namespace {

// A description of 300 characters whose end shows whether it was cut.
const QString longDescription = QStringLiteral("Lançamento sem conta contábil de contrapartida. ").repeated(6) +
                                QStringLiteral("Fim da descrição longa.");

// The accounting window over a fresh stand-in whose clock runs three days behind the local one,
// with company 1 current.
class InconsistenciaTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        // The base goes first: the lines below already use its session.
        EngineTest::SetUp();
        standin::create(*session, standin::Content::Empty);
        application = std::make_unique<ui::ModuleApplication>();
        session->execNative(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, "
                                           "'Korva Indústria e Comércio Ltda')"));
        // 259200 seconds are 3 × 86400, three whole days. The minus sign puts the server behind,
        // so a date taken from the local clock by mistake cannot pass for the server's.
        session->execNative(QStringLiteral("INSERT INTO korva.desvio_relogio (segundos) VALUES (-259200)"));
        setCompany(1);
    }
    void TearDown() override
    {
        // Reverse of the set-up order: the application goes while the base's session and database
        // are still there.
        application.reset();
        EngineTest::TearDown();
    }

    // Changes the session's current company. Windows read it while they are built, so call it
    // before create(). Code 0 is the choice of all companies and needs no row in the empresa
    // table.
    void setCompany(int code)
    {
        session->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(%1); END;").arg(code));
    }
    // Adds one row for company 1. `data` is yyyy-MM-dd, to which midnight is appended. The texts
    // are pasted between quotes, so they must hold no apostrophe; the last three go in by one
    // arg() call, so a "%1" inside one of them is not taken for a placeholder.
    void inconsistencia(const QString &data, qint64 chave, const QString &especie, const QString &documento,
                        const QString &descricao)
    {
        session->execNative(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, "
                                           "chave, especie, documento, descricao_erro) VALUES (1, '%1 00:00:00', %2, "
                                           "'%3', '%4', '%5')")
                                .arg(data)
                                .arg(chave)
                                .arg(especie, documento, descricao));
    }
    // Two on 15/03/2024 written out of species order, one on 16/03/2024 written first.
    void threeRows()
    {
        // The keys are written 30, 20, 10 and must be listed 10, 20, 30, so a list left in
        // insertion order fails the tests.
        inconsistencia(QStringLiteral("2024-03-16"), 30, QStringLiteral("NFE"), QStringLiteral("300"),
                       QStringLiteral("Centro de custo inativo"));
        inconsistencia(QStringLiteral("2024-03-15"), 20, QStringLiteral("NFE"), QStringLiteral("200"), longDescription);
        inconsistencia(QStringLiteral("2024-03-15"), 10, QStringLiteral("CTE"), QStringLiteral("100"),
                       QStringLiteral("Histórico padrão não cadastrado"));
    }
    // Takes ownership of the raw form pointer. A window held by a test's local variable is thus
    // destroyed when the test body ends, before TearDown() releases the application.
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> create()
    {
        return std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia>(
            application->createForm<TF_ProcessarContabilizacaoInconsistencia>());
    }
    // The server's day, as the window's period writes it.
    static QString serverDay() { return QDate::currentDate().addDays(-3).toString(QStringLiteral("dd/MM/yyyy")); }

    std::unique_ptr<ui::ModuleApplication> application;
};

// A new window is made for each company, as the header is filled at creation. The name is stored
// in mixed case and shown with only its ASCII letters raised: "Indústria" becomes "INDúSTRIA", the
// accented letter staying small. Company 0 gives the fixed text "<Todas>".
TEST_P(InconsistenciaTest, HeaderFieldsComeFromTheServer)
{
    const struct {
        int company;
        QString name;
    } cases[] = {
        {1, QStringLiteral("KORVA INDúSTRIA E COMéRCIO LTDA")},
        {0, QStringLiteral("<Todas>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.company);
        setCompany(c.company);
        const auto window = create();
        EXPECT_EQ(window->sEmpresaContabil, c.name);
        // The period begins and ends on the server's day: with the local date at 18/03/2024 it
        // reads "15/03/2024 a 15/03/2024".
        EXPECT_EQ(window->sPeriodoContabil, serverDay() + QStringLiteral(" a ") + serverDay());
    }
}

TEST_P(InconsistenciaTest, GridListsByDateAndSpeciesWithItsColumnsAndCount)
{
    threeRows();
    const auto window = create();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    QTableView *view = window->cxGrid1DBTableView1();
    const QAbstractItemModel *model = view->model();

    const QStringList captions{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    const int widths[] = {76, 74, 69, 126, 146};
    ASSERT_EQ(model->columnCount(), captions.size());
    for (int column = 0; column < model->columnCount(); ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), captions[column]);
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  Qt::Alignment(Qt::AlignCenter));
        // There are five widths for six columns: the guard keeps the index inside the array and
        // leaves the description's width unchecked.
        if (column < 5) {
            EXPECT_EQ(view->columnWidth(column), widths[column]) << column;
        }
    }

    const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    // The mask drops the vertical flags, so a cell that also asks for vertical centring still
    // compares equal to plain AlignRight or AlignLeft.
    const auto alignment = [&](int column) {
        return model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignRight);
    EXPECT_EQ(alignment(2), Qt::AlignRight);
    EXPECT_EQ(alignment(3), Qt::AlignLeft);
    ASSERT_EQ(model->rowCount(), 3);
    // This row was inserted last. It shares its date with the next one and comes first because
    // "CTE" sorts before "NFE".
    EXPECT_EQ((QStringList{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              (QStringList{"1", "15/03/2024", "10", "CTE", "100"}));
    EXPECT_EQ(cell(1, 3), QStringLiteral("NFE"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("16/03/2024"));
    // The grid cuts the description at 250 characters. The repeated sentence alone fills 6 × 48 =
    // 288, so nothing of the closing sentence can show here; the printed list, in contrast, must
    // carry it.
    EXPECT_EQ(cell(1, 5), longDescription.left(250));
    EXPECT_EQ(window->footerSummary()->text(), QStringLiteral("Total:3"));
}

TEST_P(InconsistenciaTest, FooterCountsWithTheThousandsSeparator)
{
    // One statement makes all the rows: i starts at 1 and grows while it is below 1234, which
    // gives keys 1 to 1234. The total needs at least four digits for the separator to appear.
    session->execNative(QStringLiteral(
        "INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, "
        "descricao_erro) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
        "SELECT 1, '2024-03-15 00:00:00', i, 'NFE', 'D' || i, 'Sem conta' FROM n"));
    const auto window = create();
    EXPECT_EQ(window->footerSummary()->text(), QStringLiteral("Total:1.234"));
    // Reopening reads the table anew.
    session->execNative(QStringLiteral("DELETE FROM korva_fis.inconsistencia_contabilizacao WHERE chave > 2"));
    window->reopen();
    EXPECT_EQ(window->footerSummary()->text(), QStringLiteral("Total:2"));
    // Keys 1 and 2 survive the deletion; the model is checked as well, so that the footer cannot
    // be right over stale rows.
    EXPECT_EQ(window->cxGrid1DBTableView1()->model()->rowCount(), 2);
}

// Text of a PDF file as pdftotext lays it out.
QString pdfText(const QString &file)
{
    QProcess p;
    // With -layout the cells of one printed row stay on one text line, which the searches for
    // whole rows depend on; the last "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // A program that does not start, runs over 60 seconds or ends with an error gives an empty
    // text, which the caller has to check.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Collapses runs of blanks so that a line reads as words.
QString words(QString text) { return text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" ")); }

TEST_P(InconsistenciaTest, PrintedListHoldsHeaderRowsWholeDescriptionAndFooter)
{
    threeRows();
    const auto window = create();
    QTemporaryDir dir;
    reporting::Report &report = window->Relatorio();
    const reporting::PrintJob job{.device = reporting::PrintJob::Device::PdfFile,
                                  .fileName = dir.filePath(QStringLiteral("inconsistencias.pdf"))};
    ASSERT_TRUE(report.print(job));
    const QString text = pdfText(job.fileName);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext is part of the test set-up";
    const QStringList lines = words(text).split(QLatin1Char('\n'));
    // Index of the first line holding the part, or -1 if there is none. As lines follow the page
    // from top to bottom, comparing two indexes compares positions in print.
    const auto lineWith = [&](const QString &part) {
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(part); });
        return found == lines.end() ? qsizetype(-1) : qsizetype(found - lines.begin());
    };

    EXPECT_GE(lineWith(QStringLiteral("Relação Inconsistências Contabilização")), 0) << text.toStdString();
    EXPECT_GE(lineWith(QStringLiteral("Empresa: KORVA INDúSTRIA E COMéRCIO LTDA")), 0) << text.toStdString();
    EXPECT_GE(lineWith(QStringLiteral("Período: ") + serverDay() + QStringLiteral(" a ") + serverDay()), 0)
        << text.toStdString();
    EXPECT_GE(lineWith(QStringLiteral("Empresa Data Chave Espécie Documento Descrição")), 0) << text.toStdString();

    const qsizetype cte = lineWith(QStringLiteral("1 15/03/2024 10 CTE 100"));
    const qsizetype nfe = lineWith(QStringLiteral("1 15/03/2024 20 NFE 200"));
    const qsizetype later = lineWith(QStringLiteral("1 16/03/2024 30 NFE 300 Centro de custo inativo"));
    // Testing only `cte` against zero is enough: the other two must be greater, so neither can be
    // -1.
    EXPECT_TRUE(cte >= 0 && cte < nfe && nfe < later) << text.toStdString();
    // The whole description, over several lines, between its row and the next.
    const qsizetype end = lineWith(QStringLiteral("Fim da descrição longa."));
    EXPECT_TRUE(end > nfe && end < later) << text.toStdString();

    // The issue date is the local one, unlike the period above it, which is three days earlier.
    EXPECT_GE(lineWith(QStringLiteral("Korva - Sistemas Corporativos - RB Emissão: ") +
                       QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Pag.: 1")),
              0)
        << text.toStdString();
}

// A failure while the window reads its header goes to the module's handler; the window is made
// all the same, the field that was not read left empty.
TEST_P(InconsistenciaTest, FailingServerClockLeavesThePeriodEmpty)
{
    QStringList failures;
    application->setExceptionHandler(
        [&](QObject *, const std::exception &failure) { failures << QString::fromUtf8(failure.what()); });
    // Without the table that holds the offset the server's clock cannot be read. The company name
    // does not depend on it and must still arrive, hence exactly one failure.
    session->execNative(QStringLiteral("DROP TABLE korva.desvio_relogio"));
    const auto window = create();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(window->sEmpresaContabil, QStringLiteral("KORVA INDúSTRIA E COMéRCIO LTDA"));
    EXPECT_TRUE(window->sPeriodoContabil.isEmpty());
}

// The list opens while the window is built: without a server there is no window.
TEST_P(InconsistenciaTest, NoWindowWithoutItsRows)
{
    // Here the failure leaves create() as an exception instead of going to a handler.
    database->setHandle(nullptr);
    EXPECT_THROW(create(), DatabaseError);
    // A window whose construction failed must not stay behind as a child of the application's
    // window.
    EXPECT_TRUE(application->window()->findChildren<TF_ProcessarContabilizacaoInconsistencia *>().isEmpty());
}

// "&Imprime" sends the list to the printer: the print dialog comes first, and cancelling it
// leaves the window open.
TEST_P(InconsistenciaTest, ImprimeOpensThePrintDialog)
{
    threeRows();
    const auto window = create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Set up before the click, which does not return until the print dialog is closed; the
    // watcher's timer fires inside that dialog's event loop.
    test::ModalWatcher watcher([](QWidget *dialog) {
        EXPECT_NE(qobject_cast<QPrintDialog *>(dialog), nullptr) << dialog->metaObject()->className();
        dialog->close();
    });
    QTest::mouseClick(window->B_Imprime(), Qt::LeftButton);
    // One modal window and no more: after the cancelled print dialog, no printing progress dialog
    // may follow.
    EXPECT_EQ(watcher.shown().size(), 1);
    EXPECT_TRUE(window->isVisible());
}

TEST_P(InconsistenciaTest, PrintingShowsItsCancelDialogAndCancellingStopsIt)
{
    // 400 rows fill at least four pages, which leaves pages to lose when the second run is
    // cancelled.
    for (int i = 0; i < 400; ++i)
        inconsistencia(QStringLiteral("2024-03-15"), 1000 + i, QStringLiteral("NFE"), QString::number(i),
                       QStringLiteral("Centro de custo inativo"));
    const auto window = create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTemporaryDir dir;
    // Prints through the button into the named file and returns that file's page count. `cancelAt`
    // 0 lets the printing finish; a positive value has the helper cancel it.
    const auto printed = [&](const QString &name, int cancelAt) {
        test::PrintAnswer answer(dir.filePath(name), cancelAt);
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(window->B_Imprime(), Qt::LeftButton);
        EXPECT_TRUE(answer.dialogShown()) << name.toStdString();
        EXPECT_TRUE(answer.cancelDialogShown()) << name.toStdString();
        EXPECT_EQ(answer.cancelled(), cancelAt > 0) << name.toStdString();
        return test::pdfPageTexts(dir.filePath(name)).size();
    };
    const qsizetype whole = printed(QStringLiteral("inteiro.pdf"), 0);
    ASSERT_GE(whole, 4);
    const qsizetype cancelled = printed(QStringLiteral("cancelado.pdf"), 2);
    // The cancelled run still has to leave a readable PDF with a page in it.
    EXPECT_GE(cancelled, 1);
    EXPECT_LT(cancelled, whole) << "cancelling stops the printing";
    EXPECT_TRUE(window->isVisible());
}

TEST_P(InconsistenciaTest, Screenshot)
{
    threeRows();
    inconsistencia(QStringLiteral("2024-03-18"), 40, QStringLiteral("NFS"), QStringLiteral("4512"),
                   QStringLiteral("Natureza de operação sem regra de contabilização"));
    const auto window = create();
    window->show();
    // Being exposed is enough, as the test sends no keys or clicks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    test::saveScreenshot(window->grab().toImage(), QStringLiteral("accounting-window.png"));
    EXPECT_EQ(window->size(), QSize(885, 560));
}

// Gives the TEST_P cases above their parameters; without it googletest has no instance of them to
// run.
KORVA_INSTANTIATE_ENGINES(InconsistenciaTest);

} // namespace
