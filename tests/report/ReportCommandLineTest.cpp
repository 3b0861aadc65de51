/*
 * Drives the report command line inside the test process and checks three results: the exit
 * status, the text on standard error and the PDF it leaves. Status 0 goes with a written report, 1
 * with well-formed input that the data, the permissions or the period's order refuse, and 2 with
 * arguments that cannot be read. The fixture's run() captures standard error and pdfText() turns
 * the PDF back into text. Periods by name are checked directly through periodo() and request(),
 * without a report. The last test compares filters from the window with filters from the arguments
 * by laying out both and comparing the page descriptions.
 */
#include "AnaliticoFixture.h"

#include "forms/NumEdit.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Report.h"
#include "platform/ui/ModuleApplication.h"
#include "report/AnaliticoRun.h"
#include "report/RAnaliticoCompra.h"
#include "report/RadioGroup.h"
#include "report/ReportCommandLine.h"
#include "support/MessageBoxes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

class ReportCommandLineTest : public AnaliticoTest {
protected:
    // Runs the command line; its standard error goes to `stderrText`.
    int run(const QStringList &arguments)
    {
        ::testing::internal::CaptureStderr();
        // Must not leave between the two capture calls: googletest allows one standard error
        // capturer at a time, and the next capture would abort.
        const int status = report::ReportCommandLine::run(arguments);
        // Reading the text also ends the capture. The trim drops the final line break, so tests
        // can compare the whole output with one message, and an extra line before or after it
        // fails them.
        stderrText = QString::fromStdString(::testing::internal::GetCapturedStderr()).trimmed();
        return status;
    }
    // Needs pdftotext on the path. "-" sends the text to standard output, and -layout keeps a
    // label and its value on one line, which the "label, blanks, value" patterns of the tests rely
    // on.
    QString pdfText(const QString &file)
    {
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", file, "-"});
        // EXPECT, since ASSERT cannot be used in a function that returns a value. It fails when
        // the tool cannot be started as well as after 60 seconds.
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // A message as the command line prints it: under the program's name.
    static QString said(const QString &message) { return QCoreApplication::applicationName() + ": " + message; }

    // A new folder for each test, removed with the fixture, so a file found in it was written by
    // the same test.
    QTemporaryDir dir;
    // Holds the last run only; each run() replaces it.
    QString stderrText;
};

TEST_P(ReportCommandLineTest, WritesTheChosenLayoutWithTheCheckedCodes)
{
    const QString file = dir.filePath("sup050.pdf");
    EXPECT_EQ(run({"--report-pdf", file, "--inicio", "01/03/2024", "--fim", "31/03/2024", "--fornecedor", "20",
                   "--agrupar", "material", "--compras", "estoque", "--nao-suprimir"}),
              0)
        << stderrText.toStdString();
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains("Relatório Analítico de Entradas (Material)"));
    EXPECT_TRUE(text.contains(QRegularExpression("Fornecedor:\\s+BRAVO METAIS SA")));
    // No --empresa was given, and the header then names all companies.
    EXPECT_TRUE(text.contains(QRegularExpression("Empresa:\\s+<Todas>")));
    // The blank after the word makes the value end there; a longer one that only begins with
    // "Estoque" would not match.
    EXPECT_TRUE(text.contains(QRegularExpression("Compras:\\s+Estoque\\s")));
    EXPECT_TRUE(text.contains("TINTA ACRILICA"));
    // Supplier 10 of the fixture: its absence shows that --fornecedor 20 filtered the rows and did
    // not merely change the header.
    EXPECT_FALSE(text.contains("ACME PECAS LTDA"));
}

TEST_P(ReportCommandLineTest, RefusedInputsGiveTheWindowsMessage)
{
    struct Case {
        QStringList arguments;
        int status;
        const char *message;
    };
    const QString file = dir.filePath("refused.pdf");
    const QStringList period = {"--report-pdf", file, "--inicio", "01/03/2024", "--fim", "31/03/2024"};
    // Status 1 also covers a reversed period and one without rows, since both dates can be read.
    // 31/02/2024 has the right shape but is no day of the calendar, so it counts as unreadable and
    // gives 2. The repeated --inicio comes from appending to `period`, which already holds one;
    // the message quotes both values.
    const Case cases[] = {
        {period + QStringList{"--fornecedor", "77"}, 1, "O Fornecedor informado não foi encontrado!"},
        {period + QStringList{"--familia", "9", "--grupo", "1"}, 1, "A Familia informada não foi encontrada!"},
        {period + QStringList{"--familia", "2", "--material", "101"}, 1, "O Material informado não foi encontrado!"},
        {period + QStringList{"--categoria", "3"}, 1,
         "Usuário sem permissão para visualizar Entradas efetuadas na categoria selecionada!"},
        {period + QStringList{"--moeda", "77"}, 1, "O Indice informado não foi encontrado!"},
        {{"--report-pdf", file, "--inicio", "02/03/2024", "--fim", "01/03/2024"},
         1,
         "Data inicial não pode ser maior que a final!"},
        {{"--report-pdf", file, "--inicio", "01/01/2025", "--fim", "01/01/2025"}, 1, "Não há dados!"},
        {period + QStringList{"--agrupar", "cliente"}, 2, "--agrupar takes one of: fornecedor|material|familia|nenhum"},
        {{"--report-pdf", file, "--inicio", "31/02/2024", "--fim", "31/03/2024"},
         2,
         "--inicio takes a date dd/mm/yyyy"},
        {period + QStringList{"--inicio", "02/03/2024"}, 2,
         "--inicio is given twice, as \"01/03/2024\" and as \"02/03/2024\""},
        {{"--inicio", "01/03/2024"}, 2, "--report-pdf FILE, --report-csv FILE or --report-xlsx FILE is required"},
        {period + QStringList{"--report-csv", file}, 2, "--report-pdf and --report-csv: give one of them"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.message;
        EXPECT_EQ(stderrText, said(QString::fromUtf8(c.message)));
        // All cases share one path, so a file left by one refusal would fail the later cases too.
        // "Não há dados!" is included: a report without rows leaves no empty PDF.
        EXPECT_FALSE(QFile::exists(file)) << c.message;
    }
}

// A named period counted from the day the run starts, over the edges of weeks, months and years.
TEST(ReportCommandLinePeriodo, NamedPeriodsCountFromTheDayOfTheRun)
{
    const auto d = [](const char *text) { return QDate::fromString(QString::fromUtf8(text), "dd/MM/yyyy"); };
    // Weeks run from Monday to Sunday, and the one holding `hoje` is never the previous one, even
    // on its last day: for Sunday 31/03/2024 the current week is 25 to 31, so semana-anterior is
    // 18 to 24. The current month and year end on `hoje`. ultimos-N-dias counts `hoje` itself, so
    // its start is N - 1 days back: 30 days up to 29/02/2024 start on 31/01/2024.
    const struct {
        const char *hoje, *nome, *inicio, *fim;
    } cases[] = {
        // A Sunday that ends a month of a leap year.
        {"31/03/2024", "hoje", "31/03/2024", "31/03/2024"},
        {"31/03/2024", "ontem", "30/03/2024", "30/03/2024"},
        {"31/03/2024", "semana-anterior", "18/03/2024", "24/03/2024"},
        {"31/03/2024", "mes-atual", "01/03/2024", "31/03/2024"},
        {"31/03/2024", "mes-anterior", "01/02/2024", "29/02/2024"},
        {"31/03/2024", "ano-atual", "01/01/2024", "31/03/2024"},
        {"31/03/2024", "ano-anterior", "01/01/2023", "31/12/2023"},
        {"31/03/2024", "ultimos-7-dias", "25/03/2024", "31/03/2024"},
        // A Wednesday that starts a year.
        {"01/01/2025", "ontem", "31/12/2024", "31/12/2024"},
        {"01/01/2025", "semana-anterior", "23/12/2024", "29/12/2024"},
        {"01/01/2025", "mes-atual", "01/01/2025", "01/01/2025"},
        {"01/01/2025", "mes-anterior", "01/12/2024", "31/12/2024"},
        {"01/01/2025", "ano-anterior", "01/01/2024", "31/12/2024"},
        {"01/01/2025", "ultimos-1-dias", "01/01/2025", "01/01/2025"},
        // A Thursday, the leap day.
        {"29/02/2024", "semana-anterior", "19/02/2024", "25/02/2024"},
        {"29/02/2024", "mes-anterior", "01/01/2024", "31/01/2024"},
        {"29/02/2024", "ano-atual", "01/01/2024", "29/02/2024"},
        {"29/02/2024", "ultimos-30-dias", "31/01/2024", "29/02/2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.hoje) + " " + c.nome);
        QDate inicio, fim;
        // The day is an argument, so the results do not depend on when the test runs.
        ASSERT_TRUE(report::ReportCommandLine::periodo(QString::fromUtf8(c.nome), d(c.hoje), inicio, fim));
        EXPECT_EQ(inicio, d(c.inicio));
        EXPECT_EQ(fim, d(c.fim));
    }
    // The count in ultimos-N-dias has limits: 1 is accepted above, 0 and 36601 are refused. The
    // name must be complete, with its "-dias", and in lower case.
    for (const char *nome :
         {"amanha", "ultimos-0-dias", "ultimos-36601-dias", "ultimos-x-dias", "ultimos-7", "Hoje", ""}) {
        QDate inicio, fim;
        EXPECT_FALSE(report::ReportCommandLine::periodo(QString::fromUtf8(nome), d("31/03/2024"), inicio, fim)) << nome;
    }
}

TEST_P(ReportCommandLineTest, APeriodByNameTakesThePlaceOfTheDates)
{
    const QString file = dir.filePath("periodo.pdf");
    report::ReportCommandLine::Request request;
    // request() only turns the arguments into filters, so the dates can be read without laying out
    // a report.
    ASSERT_EQ(report::ReportCommandLine::request({"--report-pdf", file, "--periodo", "mes-anterior"}, request), 0);
    QDate inicio, fim;
    // periodo() supplies the expected dates, its own arithmetic being covered by the fixed table
    // above; what is checked here is that request() applies it to the current day.
    ASSERT_TRUE(report::ReportCommandLine::periodo("mes-anterior", QDate::currentDate(), inicio, fim));
    EXPECT_EQ(request.filters.inicio, inicio);
    EXPECT_EQ(request.filters.fim, fim);

    // Either date alone is enough to clash with --periodo, whichever comes first.
    const struct {
        QStringList arguments;
        const char *message;
    } refused[] = {
        {{"--report-pdf", file, "--periodo", "mes-anterior", "--inicio", "01/03/2024"},
         "--periodo replaces --inicio and --fim: give one or the others"},
        {{"--report-pdf", file, "--fim", "31/03/2024", "--periodo", "hoje"},
         "--periodo replaces --inicio and --fim: give one or the others"},
        {{"--report-pdf", file, "--periodo", "trimestre"},
         "--periodo takes one of: hoje|ontem|semana-anterior|mes-atual|mes-anterior|ano-atual|ano-anterior|"
         "ultimos-N-dias"},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(run(r.arguments), 2) << r.message;
        EXPECT_EQ(stderrText, said(QString::fromUtf8(r.message)));
        EXPECT_FALSE(QFile::exists(file));
    }
}

// A code that is no whole number would read as some other filter, or none: "nan" as 0 (all),
// "1.5" as 2. The fixture's supplier 20 shows what a filter that held would have kept out.
TEST_P(ReportCommandLineTest, CodesThatAreNoWholeNumberAreRefused)
{
    const QString file = dir.filePath("codes.pdf");
    const QStringList period = {"--report-pdf", file, "--inicio", "01/03/2024", "--fim", "31/03/2024"};
    const char *const options[] = {"--empresa",  "--fornecedor", "--familia", "--grupo",
                                   "--material", "--categoria",  "--moeda"};
    // Several of these would pass a lenient conversion: "0x14" is 20 in hexadecimal and " 20" is
    // 20 after a blank. 2147483648 is one more than the largest 32-bit signed integer, and 4e-320
    // is a double so small that it would become 0 as an integer.
    const char *const values[] = {"nan", "inf", "-inf", "4e-320", "1.5", "1,5", "-20", "2147483648", "0x14", " 20", ""};
    for (const char *option : options) {
        for (const char *value : values) {
            SCOPED_TRACE(std::string(option) + " " + value);
            EXPECT_EQ(run(period + QStringList{option, value}), 2);
            EXPECT_EQ(stderrText,
                      said(QString::fromUtf8(option) + " takes a whole number from 0 to 2147483647 (0 for all)"));
            EXPECT_FALSE(QFile::exists(file));
        }
    }
    // Leading zeros are allowed and the number stays decimal: "020" is supplier 20, not octal 16.
    EXPECT_EQ(run(period + QStringList{"--fornecedor", "020"}), 0) << stderrText.toStdString();
    EXPECT_TRUE(pdfText(file).contains(QRegularExpression("Fornecedor:\\s+BRAVO METAIS SA")));
}

// The window offers only the companies the user may see; a company named on the command line
// that is not among them is said to be so, not taken for a period without rows.
TEST_P(ReportCommandLineTest, ACompanyTheUserCannotChooseIsNamed)
{
    const QString file = dir.filePath("empresa.pdf");
    const QStringList period = {"--report-pdf", file, "--inicio", "01/03/2024", "--fim", "31/03/2024"};
    for (const char *empresa : {"3", "6"}) {
        EXPECT_EQ(run(period + QStringList{"--empresa", empresa}), 1) << empresa;
        // One message serves both a missing company and a hidden one, so the answer does not tell
        // which it is.
        EXPECT_EQ(stderrText, said(QStringLiteral("--empresa %1: there is no such company, or the user may not see it")
                                       .arg(QString::fromUtf8(empresa))));
        EXPECT_FALSE(QFile::exists(file));
    }
    ASSERT_EQ(run(period + QStringList{"--empresa", "2"}), 0) << stderrText.toStdString();
    EXPECT_TRUE(pdfText(file).contains(QRegularExpression("Empresa:\\s+\\( ?02\\) Beta")))
        << pdfText(file).left(600).toStdString();
}

// Every page of the layout a run sends to the screen, element by element: texts with their
// place, width and font, rules, fills and images.
QString descricaoPaginas(const report::ReportFilters &filtros)
{
    report::AnaliticoRun run;
    QString descricao;
    QTextStream out(&descricao);
    // A message would mean that the run refused the filters or found no rows, so it fails the test
    // with its text.
    const auto semMensagem = [](const QString &text, ui::MessageIcon) { ADD_FAILURE() << text.toStdString(); };
    // With the screen as destination the layout is handed to the last argument, so the pages are
    // described inside that callback, while the layout is at hand.
    run.executar(filtros, report::Destination::Screen, semMensagem, {}, [&](reporting::Report &layout) {
        reporting::Document document(layout);
        EXPECT_TRUE(document.generateAll());
        for (int i = 0; i < document.pageCount(); ++i) {
            const reporting::Page &page = *document.page(i);
            out << "page " << page.number << ' ' << page.size.width() << 'x' << page.size.height() << '\n';
            for (const reporting::Page::Text &t : page.texts)
                out << "text " << t.x << ' ' << t.y << ' ' << t.width << ' ' << t.font << ' ' << page.text(t).toString()
                    << '\n';
            for (const reporting::Page::Rule &r : page.rules)
                out << "rule " << r.line.x1() << ' ' << r.line.y1() << ' ' << r.line.x2() << ' ' << r.line.y2() << ' '
                    << r.weightPoints << '\n';
            for (const reporting::Page::Fill &f : page.fills)
                out << "fill " << f.rect.x() << ' ' << f.rect.y() << ' ' << f.rect.width() << ' ' << f.rect.height()
                    << ' ' << f.color.name() << '\n';
            // The hash of the pixels tells apart two different images that have the same place and
            // size.
            for (const reporting::Page::Image &m : page.images)
                out << "image " << m.rect.x() << ' ' << m.rect.y() << ' ' << m.rect.width() << ' ' << m.rect.height()
                    << ' '
                    << QCryptographicHash::hash(QByteArrayView(m.image.constBits(), m.image.sizeInBytes()),
                                                QCryptographicHash::Sha1)
                           .toHex()
                    << '\n';
        }
    });
    return descricao;
}

// The window and the command line only turn their input into filters: the same choices give
// the same pages, header texts included.
TEST_P(ReportCommandLineTest, TheWindowAndTheCommandLineLayOutTheSamePages)
{
    ui::ModuleApplication application;
    auto *form = application.createForm<TF_RAnaliticoCompra>();
    form->show();
    filtrarMarco(*form);
    form->setEmpresaSelecionada(1);
    form->Edit_Fornecedor()->setValue(20);
    // Nothing moves the focus in this test, so the exit handlers are called by hand, each after
    // its value is set.
    form->Edit_FornecedorExit(nullptr);
    form->Edit_Familia()->setValue(2);
    form->Edit_FamiliaExit(nullptr);
    form->edtMoeda()->setValue(2);
    form->edtMoedaExit(nullptr);
    // Index 0 here pairs with "--compras estoque" below, index 1 of cxRGQuebra with "--agrupar
    // material", and the cleared box with --nao-suprimir. Change both sides together.
    form->cxRadioGroup1()->setItemIndex(0);
    form->cxRGQuebra()->setItemIndex(1);
    form->CHK_Suprimir()->setChecked(false);

    report::ReportCommandLine::Request request;
    ::testing::internal::CaptureStderr();
    const int status = report::ReportCommandLine::request(
        {"--report-pdf", dir.filePath("igual.pdf"), "--inicio", "01/03/2024", "--fim", "31/03/2024", "--empresa", "1",
         "--fornecedor", "20", "--familia", "2", "--moeda", "2", "--compras", "estoque", "--agrupar", "material",
         "--nao-suprimir"},
        request);
    // The streamed text is evaluated only when the assertion fails, and then it ends the capture.
    // On success nothing has read it, hence the separate call that follows.
    ASSERT_EQ(status, 0) << ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStderr();

    // The print time is on every page: both are laid out within one minute.
    QString janela, linhaDeComando;
    // A second try is made only if the minute changed on the way: a start at 10:04:59 and an end
    // at 10:05:00 give 4 and 5, and both sides are laid out again.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const QTime antes = QTime::currentTime();
        janela = descricaoPaginas(form->filtros());
        linhaDeComando = descricaoPaginas(request.filters);
        if (QTime::currentTime().minute() == antes.minute())
            break;
    }
    // Two empty descriptions would be equal too, so the content is checked before the comparison.
    EXPECT_TRUE(janela.contains("text") && janela.contains("BRAVO METAIS SA") && janela.contains("TINTA ACRILICA"))
        << janela.left(2000).toStdString();
    EXPECT_EQ(janela, linhaDeComando);
}

// The TEST_P cases get their engines here; the table of named periods is a plain TEST and runs
// once, without the fixture.
KORVA_INSTANTIATE_ENGINES(ReportCommandLineTest);

} // namespace
} // namespace korva::test
