// Whole-run figures of the report engine on a grouped layout shaped like the supplier layout of
// the goods-received report: A4 landscape, 21 detail cells of Arial 7 (amounts right-aligned
// with "#,0.00;-#,0.00"), a header and a three-row totals footer per note, 500 suppliers, a
// summary, a page header with logo, rules and filled label, a page footer with the page number.
//
// Without arguments it fills a table of report rows once per row count (in a temporary folder,
// or in --work to keep them between runs) and runs every case in a child process of its own,
// so that each peak resident set size belongs to that case alone, and prints a Markdown table
// of the fastest of --repeat runs. A child runs one case:
//   korva_report_bench --case NAME --data FOLDER --out FILE
// Cases: base (start-up only), open (the query opened: its first rows read), db (the query
// opened and every row read and held), layout (every page laid out and kept, every row already
// read), first (page 1 drawn for the screen at 96 dpi, from a closed query), page1 (the same
// with every row already read), pdf-qt (every page to a PDF
// through QPdfWriter and PageRenderer), pdf (the "PDFFile" device: every page through
// PdfWriter, the fonts embedded as subsets, every row held), pdf-forward (the same, the rows
// behind each page released), pdf-whole (the same through PdfWriter with whole
// font files), finish and finish-whole (every page through PdfWriter, the time measured over
// its finish() alone: the fonts' subsets made and embedded, or the whole files, and the last
// objects).

#include "forms/QueryDataset.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Line.h"
#include "platform/reporting/Memo.h"
#include "platform/reporting/PageGenerator.h"
#include "platform/reporting/PageRenderer.h"
#include "platform/reporting/PdfWriter.h"
#include "platform/reporting/Picture.h"
#include "platform/reporting/Placing.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"

#include "ProcessUsage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace korva;
using namespace korva::reporting;

namespace {

// Report rows in the shape of the report query's result: note, supplier, material, family and
// group columns, currency columns, amounts and the analytic totals; plus the note's account
// text, which the real layout reads per note from the server.
const char *const kFill = R"sql(
CREATE TABLE korva_mat.linha_relatorio (
  sequencial_nota_entrada INTEGER, data_entrada DATE, data_emissao DATE, especie TEXT, serie TEXT,
  numero_nota INTEGER, descricao_categoria TEXT, usuario_nota TEXT, modelo_documento TEXT,
  codigo_fornecedor INTEGER, razao_social TEXT, codigo_material INTEGER, material TEXT,
  unidade_entrada TEXT, quantidade REAL, valor_unitario_item REAL, cfop INTEGER, valor_total_item REAL,
  codigo_familia INTEGER, familia TEXT, codigo_grupo INTEGER, grupo TEXT, usuario TEXT, cifra TEXT,
  codigo_indice INTEGER, moeda_nacional INTEGER, moeda_estrangeira1 INTEGER, moeda_estrangeira2 INTEGER,
  valor_mercadoria REAL, valor_ipi REAL, valor_icms_st REAL, valor_frete REAL, despesas_acessorias REAL,
  desconto REAL, total REAL, total_p_material REAL, total_geral REAL, total_p_fornecedor REAL,
  v_moeda_nacional REAL, v_moeda_estrangeira1 REAL, v_moeda_estrangeira2 REAL, contas TEXT);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1),
item AS (
  SELECT i, i / 4 AS nota, (i / 4 * 7919) % 500 AS fornecedor, (i * 31) % 5000 AS mat,
         1 + (i % 97) * 0.5 AS qtde, 3 + (i * 13 % 1000) / 100.0 AS unitario,
         CASE (i / 4) % 20 WHEN 0 THEN 2 WHEN 1 THEN 3 ELSE 1 END AS indice
    FROM n),
valor AS (
  SELECT item.*, round(qtde * unitario, 2) AS mercadoria FROM item),
linha AS (
  SELECT valor.*,
         CASE WHEN i % 3 = 0 THEN round(mercadoria * 0.05, 2) ELSE 0 END AS ipi,
         CASE WHEN i % 7 = 0 THEN round(mercadoria * 0.12, 2) ELSE 0 END AS icms_st,
         CASE WHEN i % 5 = 0 THEN 12.5 ELSE 0 END AS frete,
         CASE WHEN i % 13 = 0 THEN 3.75 ELSE 0 END AS despesas,
         CASE WHEN i % 11 = 0 THEN round(mercadoria * 0.1, 2) ELSE 0 END AS desconto
    FROM valor),
total AS (
  SELECT linha.*, mercadoria + ipi + icms_st + frete + despesas - desconto AS total FROM linha)
INSERT INTO korva_mat.linha_relatorio
SELECT 100000 + nota,
       '2024-' || printf('%02d', 1 + nota % 12) || '-' || printf('%02d', 1 + nota % 28) || ' 00:00:00',
       '2024-' || printf('%02d', 1 + nota % 12) || '-' || printf('%02d', 1 + (nota + 3) % 28) || ' 00:00:00',
       'NF', CASE WHEN nota % 9 = 0 THEN 'U' ELSE '1' END, 5000 + nota,
       (nota % 40) || ' - Compras para revenda', CASE WHEN nota % 2 = 0 THEN 'JOÃO' ELSE 'MARIA' END,
       CASE WHEN nota % 17 = 0 THEN NULL ELSE '55' END,
       fornecedor, 'Fornecedor ' || printf('%03d', fornecedor) || ' Indústria e Comércio de Peças Ltda.',
       mat, 'Parafuso sextavado ' || mat || ' aço inox ½"', CASE WHEN mat % 4 = 0 THEN 'KG' ELSE 'UN' END,
       qtde, unitario, 1102 + (i % 3) * 1000, mercadoria,
       mat % 60, 'Família ' || (mat % 60), mat % 240, 'Grupo ' || (mat % 240), 'BENCH',
       CASE indice WHEN 1 THEN 'R$' WHEN 2 THEN 'US$' ELSE '€' END, indice, 1, 2, 3,
       mercadoria, ipi, icms_st, frete, despesas, desconto, total,
       sum(total) OVER (PARTITION BY mat), sum(total) OVER (), sum(total) OVER (PARTITION BY fornecedor),
       CASE indice WHEN 1 THEN total ELSE 0 END, CASE indice WHEN 2 THEN total ELSE 0 END,
       CASE indice WHEN 3 THEN total ELSE 0 END,
       '3.1.01.' || printf('%03d', nota % 200) || ', 3.1.02.' || printf('%03d', nota % 70)
         || CASE WHEN nota % 6 = 0 THEN ', 4.2.05.001, 4.2.05.002, 4.2.07.010' ELSE '' END
  FROM total
 ORDER BY 11, 2, 1, 12;
CREATE INDEX korva_mat.linha_relatorio_ordem
    ON linha_relatorio (razao_social, data_entrada, sequencial_nota_entrada, codigo_material);
)sql";

// The sort must keep each supplier's and each note's rows together, as the groups of buildLayout()
// break when CODIGO_FORNECEDOR or NUMERO_NOTA changes. Sorting by name does so because the filled
// name contains the supplier's code. The columns match those of the index made by kFill, so SQLite
// can walk the index and hand out first rows without sorting the whole table.
const QStringList kRead = {
    "SELECT * FROM korva_mat.linha_relatorio",
    "ORDER BY razao_social, data_entrada, sequencial_nota_entrada, codigo_material",
};

// One detail cell with its heading: pageHeader() draws the title, buildLayout() the field, both
// over the same width.
struct Column {
    const char *title;
    const char *field;
    // In millimetres, the gap to the next column included; cell() takes it off.
    double width;
    Qt::Alignment alignment;
    const char *format = "";
};

// The supplier layout's detail, left to right; widths in millimetres (284 of 284.3).
const Column kColumns[] = {
    {"Mod.", "MODELO_DOCUMENTO", 6, Qt::AlignRight},
    {"Esp.", "ESPECIE", 6, Qt::AlignRight},
    {"Série", "SERIE", 6, Qt::AlignRight},
    {"N°. Nota", "NUMERO_NOTA", 12, Qt::AlignRight},
    {"Entrada", "DATA_ENTRADA", 13, Qt::AlignRight, "dd/mm/yyyy"},
    {"Emissão", "DATA_EMISSAO", 13, Qt::AlignRight, "dd/mm/yyyy"},
    {"Usuário", "USUARIO_NOTA", 14, Qt::AlignRight},
    {"Conta", "CONTAS", 30, Qt::AlignLeft},
    {"CFOP", "CFOP", 8, Qt::AlignRight},
    {"Código", "CODIGO_MATERIAL", 10, Qt::AlignRight},
    {"Descrição Material", "MATERIAL", 40, Qt::AlignLeft},
    {"Qtde", "QUANTIDADE", 14, Qt::AlignRight, "#,0.000;-#,0.000"},
    {"Und", "UNIDADE_ENTRADA", 7, Qt::AlignLeft},
    {"", "CIFRA", 6, Qt::AlignRight},
    {"Total Item", "VALOR_MERCADORIA", 17, Qt::AlignRight, "#,0.00;-#,0.00"},
    {"IPI", "VALOR_IPI", 13, Qt::AlignRight, "#,0.00;-#,0.00"},
    {"ICMS ST", "VALOR_ICMS_ST", 13, Qt::AlignRight, "#,0.00;-#,0.00"},
    {"Frete", "VALOR_FRETE", 13, Qt::AlignRight, "#,0.00;-#,0.00"},
    {"Desp. Ac.", "DESPESAS_ACESSORIAS", 13, Qt::AlignRight, "#,0.00;-#,0.00"},
    {"Desconto", "DESCONTO", 13, Qt::AlignRight, "#,0.00;-#,0.00"},
    {"Total", "TOTAL", 17, Qt::AlignRight, "#,0.00;-#,0.00"},
};
// This and kTotalColumn index kColumns: 13 is CIFRA, 20 is TOTAL. The columns 15 to 19 in totals()
// and the test i <= 6 in buildLayout() count the same way, so a column inserted or moved means
// changing them all.
constexpr int kSymbolColumn = 13;
constexpr int kTotalColumn = 20;
// Millimetres; the detail band, its cells and the totals rows share it, and the footer and summary
// heights are computed from it.
constexpr double kRowHeight = 3.2;
// Left free at the right of each cell, so that right-aligned text such as Usuário does not touch
// the left-aligned Conta beside it.
constexpr double kGap = 0.6;

// Adds up the widths of the columns before the index. columnLeft(13) is 179, where the currency
// symbol starts, and columnLeft(20) is 267. The index must not exceed the number of columns.
double columnLeft(int index)
{
    double x = 0;
    for (int i = 0; i < index; ++i)
        x += kColumns[i].width;
    return x;
}

// The rectangle of a column's cell, relative to the band it is put in. For example, cell(20, 1)
// starts at 267, 1 and is 16.4 wide and 3.2 high.
QRectF cell(int column, double top = 0)
{
    return QRectF(columnLeft(column), top, kColumns[column].width - kGap, kRowHeight);
}

// Sets the three properties shared by the elements and gives back the same element with its own
// type, so that a caller can go on to set what only a Picture, Memo or Sum has.
template <class T>
T &place(T &element, const QRectF &geometry, const ReportFont &f, Qt::Alignment alignment = Qt::AlignLeft)
{
    element.geometry = geometry;
    element.font = f;
    element.alignment = alignment;
    return element;
}

// A picture made in memory, so the bench needs no image file. The fill has to cover the whole
// rectangle, since a new QImage starts with undefined pixels.
QImage logo()
{
    QImage image(240, 96, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 240, 96);
    g.setColorAt(0, QColor(20, 60, 140));
    g.setColorAt(1, QColor(120, 200, 250));
    p.fillRect(image.rect(), g);
    return image;
}

// Everything sits at fixed heights: logo and title above the rule at 13, the filter lines from
// 14.5 to 34.1, a rule at 35, the column titles from 35.8 to 39 and the last rule at 40, within a
// band of 41 mm. Moving one part means checking its neighbours.
void pageHeader(Report &report, double width)
{
    Band &h = report.pageHeader;
    h.height = 41;
    place(h.add<Picture>("ppImage4"), QRectF(0, 0, 32, 12), reportFont(8)).image = logo();
    addLabel(h, "ppLabel31", "Relatório Analítico de Entradas (Fornecedor)", QRectF(width - 160, 2, 160, 8),
             reportFont(16, true), Qt::AlignRight);
    addRule(h, "ppLine1", QRectF(0, 13, width, 0));
    const struct {
        const char *caption;
        const char *value;
        double x, y;
    } fields[] = {
        {"Empresa:", "1 - Empresa de Demonstração S.A.", 0, 14.5},
        {"Período:", "01/01/2024 a 31/12/2024", 0, 18.5},
        {"Fornecedor:", "< Todos >", 0, 22.5},
        {"Material:", "< Todos >", 120, 22.5},
        {"Família:", "< Todos >", 0, 26.5},
        {"Categoria:", "< Todos >", 120, 26.5},
        {"Grupo:", "< Todos >", 0, 30.5},
        {"Compras:", "Ambas", 120, 30.5},
    };
    int n = 0;
    for (const auto &f : fields) {
        // The number goes up here and is used again for the value below, so a pair shares it:
        // ppCaption1 with ppValue1.
        addLabel(h, QStringLiteral("ppCaption%1").arg(++n), f.caption, QRectF(f.x, f.y, 18, 3.6),
                 reportFont(8, false, true));
        addLabel(h, QStringLiteral("ppValue%1").arg(n), f.value, QRectF(f.x + 19, f.y, 90, 3.6), reportFont(8));
    }
    addLabel(h, "ppLabelPermitidas", "* Listando somente categorias permitidas para o usuário",
             QRectF(width - 70, 26.5, 70, 3.6), reportFont(7, false, true), Qt::AlignHCenter);
    addLabel(h, "ppLabelCodigo", "SUP050", QRectF(width - 20, 30.5, 20, 3.6), reportFont(8, true), Qt::AlignHCenter)
        .background = QColor(192, 192, 192);
    addRule(h, "ppLine2", QRectF(0, 35, width, 0));
    // The titles take their rectangles from the same cell() as the detail cells, which keeps each
    // heading exactly above its column whatever the widths are.
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        addLabel(h, QStringLiteral("ppTitle%1").arg(i), kColumns[i].title, cell(i, 35.8), reportFont(6, true),
                 kColumns[i].alignment);
    addRule(h, "ppLine3", QRectF(0, 40, width, 0));
}

void pageFooter(Report &report, double width)
{
    Band &f = report.pageFooter;
    f.height = 5;
    addRule(f, "ppLine4", QRectF(0, 0.5, width, 0));
    addLabel(f, "ppLabelSoftware", "Korva Software", QRectF(0, 1.2, 50, 3.6), reportFont(8));
    // kFill writes the same USUARIO into every row, so the footer text does not depend on which
    // row is current when the page ends.
    place(f.add<DataText>("ppDBTextUsuario", "USUARIO"), QRectF(60, 1.2, 40, 3.6), reportFont(8));
    addLabel(f, "ppLabelEmissao", "Emissão:", QRectF(150, 1.2, 16, 3.6), reportFont(8));
    auto &when = place(f.add<SystemVariable>("ppSystemVariable1", SystemVariable::Variable::PrintDateTime),
                       QRectF(166, 1.2, 30, 3.6), reportFont(8));
    // In this format mm is the month and nn the minutes.
    when.format = "dd/mm/yyyy hh:nn";
    addLabel(f, "ppLabelPagina", "Página:", QRectF(width - 30, 1.2, 14, 3.6), reportFont(8));
    place(f.add<SystemVariable>("ppSystemVariable2", SystemVariable::Variable::PageNumber),
          QRectF(width - 15, 1.2, 15, 3.6), reportFont(8), Qt::AlignRight);
}

// Three rows of totals: taxes and charges and the national total, then each foreign total. A
// foreign row shows only when its total is above zero.
void totals(Band &band, const QString &prefix, const Group *reset, double top)
{
    const ReportFont bold = reportFont(7, true);
    // Makes one right-aligned total under the given column. The prefix keeps the names of the
    // note's totals apart from the summary's, as both are built here. The reset group decides the
    // span: the note's group for a note's totals, null for totals that no group resets.
    auto sum = [&](const QString &name, const char *field, int column, double y) -> Sum & {
        auto &s = place(band.add<Sum>(prefix + name, field), cell(column, y), bold, Qt::AlignRight);
        // Negative totals show in parentheses, where the detail cells show a minus sign.
        s.displayFormat = "#,0.00;(#,0.00)";
        s.resetGroup = reset;
        return s;
    };
    addLabel(band, prefix + "Cifra0", "R$", cell(kSymbolColumn, top), bold, Qt::AlignRight);
    // Each number is the field's own column in kColumns, so the total of VALOR_IPI, column 15,
    // stands under the IPI cells at 202 mm.
    const std::pair<const char *, int> charges[] = {
        {"VALOR_IPI", 15}, {"VALOR_ICMS_ST", 16}, {"VALOR_FRETE", 17}, {"DESPESAS_ACESSORIAS", 18}, {"DESCONTO", 19}};
    for (const auto &[field, column] : charges)
        sum(QString::fromLatin1(field), field, column, top);
    // The fill puts a row's total into just one of the three V_MOEDA columns, by its currency, and
    // 0 into the others. Summing each column therefore splits the amounts by currency without a
    // condition in the layout.
    sum("Nacional", "V_MOEDA_NACIONAL", kTotalColumn, top);
    Label &symbol1 =
        addLabel(band, prefix + "Cifra1", "US$", cell(kSymbolColumn, top + kRowHeight), bold, Qt::AlignRight);
    Label &symbol2 =
        addLabel(band, prefix + "Cifra2", "€", cell(kSymbolColumn, top + 2 * kRowHeight), bold, Qt::AlignRight);
    Sum &foreign1 = sum("Estrangeira1", "V_MOEDA_ESTRANGEIRA1", kTotalColumn, top + kRowHeight);
    Sum &foreign2 = sum("Estrangeira2", "V_MOEDA_ESTRANGEIRA2", kTotalColumn, top + 2 * kRowHeight);
    // Runs before the band prints and reads the sums as they stand then. In a US$ note of 100 the
    // first foreign sum is 100 and its row shows, while the euro sum is 0 and its symbol and
    // amount are hidden together. The references name the elements themselves, not this function's
    // locals, so they outlive the call; the elements must stay at their addresses for as long as
    // the band can print.
    band.beforePrint = [&symbol1, &symbol2, &foreign1, &foreign2](Band &, const PrintContext &context) {
        symbol1.visible = foreign1.visible = context.value(foreign1) > 0;
        symbol2.visible = foreign2.visible = context.value(foreign2) > 0;
    };
}

// The page setup comes first because the rules and right-hand elements are placed from its
// printable width. The note's group must exist before the detail cells and the footer totals,
// which keep its address to know where to start afresh.
void buildLayout(Report &report)
{
    report.pageSetup = PageSetup::a4Landscape();
    const double width = report.pageSetup.printable().width();
    pageHeader(report, width);
    pageFooter(report, width);

    // This group gets no elements of its own; the supplier's name is printed in the header of each
    // note below it.
    report.addGroup("ppGroup14", "CODIGO_FORNECEDOR");
    Group &note = report.addGroup("ppGroup1", "NUMERO_NOTA");
    note.header.height = 4;
    addLabel(note.header, "ppLabelFornecedor", "Fornecedor:", QRectF(0, 0.4, 16, kRowHeight),
             reportFont(7, true, true));
    place(note.header.add<DataText>("ppDBTextFornecedor", "RAZAO_SOCIAL"), QRectF(17, 0.4, 120, kRowHeight),
          reportFont(7, true));

    Band &detail = report.detail;
    detail.height = kRowHeight;
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const Column &c = kColumns[i];
        const QString name = QStringLiteral("ppDetail%1").arg(i);
        // Compared as strings, since comparing the two char pointers would compare addresses. The
        // accounts go into a Memo, the other columns into DataText.
        if (QLatin1String(c.field) == QLatin1String("CONTAS")) {
            auto &memo = place(detail.add<Memo>(name), cell(i), reportFont(7));
            memo.field = c.field;
            // Keeps every detail row at kRowHeight, even for the notes with five accounts (every
            // sixth one), whose text is longer than the others'.
            memo.stretch = false;
            continue;
        }
        auto &text = place(detail.add<DataText>(name, c.field), cell(i), reportFont(7), c.alignment);
        text.displayFormat = c.format;
        // The note's own fields print once per note.
        if (i <= 6) {
            // The first seven columns, up to USUARIO_NOTA. The reset group makes a value print
            // again at the start of a note even when it equals the one before: ESPECIE is NF in
            // every row and would otherwise count as repeated across notes.
            text.suppressRepeated = true;
            text.resetGroup = &note;
        }
    }

    // 1 mm above three rows of 3.2 gives 10.6; the totals start at 1, 4.2 and 7.4, so the last one
    // ends at the band's edge.
    note.footer.height = 1 + 3 * kRowHeight;
    addRule(note.footer, "ppLine5", QRectF(columnLeft(kSymbolColumn), 0.4, width - columnLeft(kSymbolColumn), 0));
    totals(note.footer, "ppGrupo", &note, 1);

    Band &summary = report.summary;
    summary.height = 2 + 3 * kRowHeight;
    addRule(summary, "ppLine6", QRectF(0, 0.4, width, 0));
    addLabel(summary, "ppLabelTotal", "TOTAL", QRectF(0, 1, 20, kRowHeight), reportFont(7, true));
    // No reset group, so these sums run over the whole report.
    totals(summary, "ppResumo", nullptr, 1);
    // At 4.2 mm, between the national total and the two foreign rows.
    addRule(summary, "ppLine7", QRectF(0, 1 + kRowHeight, width, 0));
}

// ---- the child: one case, one process ----

struct Setup {
    // The order of the members matters, as they are destroyed in reverse: the report goes before
    // the dataset it points to, the dataset before its query, and the database before the session
    // whose handle it was given.
    std::unique_ptr<db::Session> session;
    std::unique_ptr<db::Database> database;
    db::Query query;
    forms::QueryDataset dataset{query};
    Report report{QStringLiteral("ppRel_Fornecedor")};

    // Builds all that a case needs but does not open the query, so that the cases can choose
    // whether reading the rows is part of their time.
    explicit Setup(const QString &folder)
    {
        session = db::Session::open(QStringLiteral("sqlite:") + folder, QStringLiteral("bench"), QString());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setHandle(session.get());
        query.setSql(kRead);
        report.setDataset(&dataset);
        buildLayout(report);
    }
};

QPageLayout pdfLayout(const Report &report)
{
    // Without margins the painter's viewport is the whole sheet, which is the rectangle the pdf-qt
    // case renders each page into.
    return QPageLayout(QPageSize(report.pageSetup.paper, QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF(),
                       QPageLayout::Millimeter);
}

struct Outcome {
    // Stays 0 in the cases that do not count pages: base, open, db, pdf and pdf-forward.
    qint64 pages = 0;
    qint64 bytes = 0; // output file, or the pages kept
};

// Where the measured span of a case starts: when it begins, unless the case moves it on.
struct Clock {
    QElapsedTimer timer;
    korva::bench::ProcessUsage before;

    // Moves the start of both elapsed and CPU time. The peak memory cannot be restarted: it is the
    // highest of the whole process, set-up included.
    void restart()
    {
        before = korva::bench::ProcessUsage::now();
        timer.start();
    }
};

// Every page through PdfWriter, the fonts embedded as `embedding` says; `finishOnly`, when
// given, restarts just before finish().
qint64 writePdf(Report &report, const QString &out, FontEmbedding embedding, Clock *finishOnly)
{
    // The generator measures text with the measurer, and the writer receives the same measurer's
    // fonts with each page, so one measurer has to serve both from the first page to the last.
    PdfWriter writer(out, report.pageSetup.pageSize(), report.name(), embedding);
    TextMeasurer measurer;
    PageGenerator generator(report, measurer);
    qint64 pages = 0;
    // Pages are made one at a time and handed over by move, so this loop keeps none of them. The
    // count goes up after each write, and next() ends the loop by returning nothing.
    for (; auto page = generator.next(); ++pages)
        writer.write(std::move(*page), measurer.fonts());
    if (finishOnly)
        finishOnly->restart();
    writer.finish();
    return pages;
}

// Cases without an output file return early with what they counted; the PDF cases run on to the
// end, where the size of the file is read.
Outcome runCase(const QString &name, Setup &s, const QString &out, Clock &clock)
{
    Outcome o;
    // Nothing is done, so the figures show what the process and Setup cost by themselves, as a
    // floor for the other cases.
    if (name == QLatin1String("base"))
        return o;
    if (name == QLatin1String("open") || name == QLatin1String("db")) {
        s.query.open();
        // Opening reads only the first rows; going to the last one makes the query read and hold
        // them all.
        if (name == QLatin1String("db"))
            s.query.last();
        o.bytes = qint64(s.query.memoryUsage());
        return o;
    }
    if (name == QLatin1String("layout")) {
        Document doc(s.report);
        doc.generateAll();
        o.pages = doc.pageCount();
        o.bytes = qint64(doc.memoryUsage());
        return o;
    }
    // Both names run the same code. They differ in child(), which opens and reads the query
    // beforehand for page1 alone, so the gap between them is the cost of getting the rows.
    if (name == QLatin1String("first") || name == QLatin1String("page1")) {
        Document doc(s.report);
        // The page belongs to the document, so the document has to live until the drawing is done.
        const Page *page = doc.page(0);
        // The viewer at 100 % on a 96 dpi screen.
        QImage screen(QSize(qRound(page->size.width() / 25.4 * 96), qRound(page->size.height() / 25.4 * 96)),
                      QImage::Format_ARGB32_Premultiplied);
        // A new image has undefined pixels, and the page is drawn over this ground. Its size comes
        // from millimetres: 297 by 210 gives 1123 by 794 pixels.
        screen.fill(Qt::white);
        QPainter painter(&screen);
        renderPage(painter, *page, doc.fonts(), QRectF(screen.rect()));
        o.pages = 1;
        return o;
    }
    if (name == QLatin1String("pdf-qt")) {
        QPdfWriter writer(out);
        writer.setPageLayout(pdfLayout(s.report));
        QPainter painter(&writer);
        TextMeasurer measurer;
        PageGenerator generator(s.report, measurer);
        PageRenderer renderer;
        while (auto page = generator.next()) {
            // QPdfWriter starts with its first page open, so a new one is asked for only from the
            // second on. The count is compared before it goes up and ends as the number of pages.
            if (o.pages++ > 0)
                writer.newPage();
            renderer.render(painter, *page, measurer.fonts(), QRectF(painter.viewport()));
        }
        // Completes the document, so that the size read below is that of the finished file.
        painter.end();
    } else if (name == QLatin1String("pdf") || name == QLatin1String("pdf-forward")) {
        // The only PDF cases that go through the report's own print job, which is why no page
        // count comes back here.
        s.report.print(PrintJob{.device = PrintJob::Device::PdfFile,
                                .fileName = out,
                                .releaseRowsBehind = name == QLatin1String("pdf-forward")});
    } else if (name == QLatin1String("pdf-whole")) {
        o.pages = writePdf(s.report, out, FontEmbedding::Whole, nullptr);
    } else if (name == QLatin1String("finish") || name == QLatin1String("finish-whole")) {
        // Passing the clock moves the start of the measured span to just before finish(), although
        // all pages are written as in the other cases.
        o.pages = writePdf(s.report, out,
                           name == QLatin1String("finish") ? FontEmbedding::Subset : FontEmbedding::Whole, &clock);
    } else {
        // Reaches main(), which ends the child with exit code 1; measure() then throws in the
        // parent, so a misspelt name in --cases stops the table at that point.
        throw std::invalid_argument("unknown case " + name.toStdString());
    }
    o.bytes = QFileInfo(out).size();
    return o;
}

// Set-up, and for two cases the reading of the rows, happen before the clock starts. Those rows
// still count in the peak memory, which covers the process from its start.
int child(const QString &caseName, const QString &folder, const QString &out)
{
    Setup setup(folder);
    if (caseName == QLatin1String("layout") || caseName == QLatin1String("page1")) {
        setup.query.open(); // the engine alone
        setup.query.last();
    }
    Clock clock;
    clock.restart();
    // The clock goes by reference because the finish cases restart it; the figures below are taken
    // from wherever it last started.
    const Outcome o = runCase(caseName, setup, out, clock);
    const double seconds = double(clock.timer.nsecsElapsed()) / 1e9;
    const korva::bench::ProcessUsage after = korva::bench::ProcessUsage::now();
    // One word and five numbers, separated by spaces: seconds, CPU seconds, peak in kilobytes,
    // pages, bytes. measure() checks for these six parts and reads them by position, so both must
    // change together.
    std::printf("result %.4f %.4f %ld %lld %lld\n", seconds, after.cpuSeconds - clock.before.cpuSeconds,
                after.peakKilobytes, o.pages, o.bytes);
    return 0;
}

// ---- the parent: data, child runs, table ----

struct Figures {
    // Higher than any real run, so the first run always replaces it.
    double seconds = 1e300;
    double cpu = 0;
    long rssKb = 0;
    qint64 pages = 0, bytes = 0;
};

// Keeps one whole run, the fastest by elapsed time, so the CPU time and peak shown belong to that
// run and are not the lowest of each figure. Any failed run throws instead of being left out. The
// repeat count must be at least 1, which main() ensures.
Figures measure(const QString &caseName, const QString &folder, const QString &out, int repeat)
{
    Figures best;
    for (int r = 0; r < repeat; ++r) {
        QProcess p;
        // The child's messages go straight to the parent's error stream, which leaves its standard
        // output to the result line.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {"--case", caseName, "--data", folder, "--out", out});
        // Waits without a time limit, as large row counts can take long. A child that could not
        // start also ends up here.
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            throw std::runtime_error("case " + caseName.toStdString() + " failed");
        const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(' ');
        if (parts.size() != 6 || parts[0] != QLatin1String("result"))
            throw std::runtime_error("case " + caseName.toStdString() + ": no result");
        const double seconds = parts[1].toDouble();
        if (seconds < best.seconds)
            best = {seconds, parts[2].toDouble(), parts[3].toLong(), parts[4].toLongLong(), parts[5].toLongLong()};
    }
    return best;
}

// Makes the schema files before a session opens them. The session closes on return, before the
// children read the rows.
void fill(const QString &folder, int rows)
{
    db::Session::createSqliteFiles(folder);
    auto session = db::Session::open(QStringLiteral("sqlite:") + folder, QStringLiteral("bench"), QString());
    // arg() replaces only the lowest-numbered marker, %1, so the %02d and %03d of the SQL's printf
    // calls stay as they are; a second arg() would replace some of them. The series starts at 0
    // and stops below the count: 10000 gives rows 0 to 9999, or 2500 notes of four. A count below
    // 1 still makes one row.
    session->execNative(QString::fromUtf8(kFill).arg(rows));
}

int parent(const QList<int> &rowCounts, const QStringList &cases, int repeat, const QString &work)
{
    QTemporaryDir temporary;
    // Without --work everything lives in the temporary folder, which is removed when this function
    // returns.
    const QDir root(work.isEmpty() ? temporary.path() : work);
    QTextStream out(stdout);
    out << "| rows | case | time (best of " << repeat << ") | its CPU time | peak RSS | pages | bytes |\n"
        << "|---:|---|---:|---:|---:|---:|---:|\n";
    out.flush();
    for (int rows : rowCounts) {
        const QString folder = root.filePath(QStringLiteral("rows-%1").arg(rows));
        // The file's presence alone marks the rows as filled. After a change to kFill, a kept
        // --work folder goes on giving the old rows until it is deleted.
        if (!QFileInfo::exists(QDir(folder).filePath("korva_mat.db"))) {
            root.mkpath(folder);
            fill(folder, rows);
        }
        for (const QString &c : cases) {
            const Figures f = measure(c, folder, root.filePath(QStringLiteral("%1-%2.pdf").arg(c).arg(rows)), repeat);
            out << "| " << rows << " | " << c << " | " << QString::number(f.seconds, 'f', 3) << " s | "
                << QString::number(f.cpu, 'f', 3) << " s | " << QString::number(double(f.rssKb) / 1024.0, 'f', 0)
                << " MB | " << f.pages << " | " << f.bytes << " |\n";
            // Shows each line as soon as its case is done, since the next may run for long.
            out.flush();
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform on construction. The children
    // inherit the setting.
    korva::bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    // The bench's table lives in an attached schema file, as the suite's tables do.
    db::Session::setSqliteSchemas({QStringLiteral("korva_mat")});
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({"rows", "Row counts, comma-separated.", "list", "10000,100000"});
    cli.addOption({"cases", "Cases to run, comma-separated.", "list",
                   "base,open,db,layout,first,page1,pdf-qt,pdf,pdf-forward,pdf-whole,finish,finish-whole"});
    cli.addOption({"repeat", "Runs per case; the fastest counts.", "n", "3"});
    cli.addOption(
        {"work", "Folder that keeps the rows (one folder per row count) and the PDF files between runs.", "folder"});
    cli.addOption({"case", "Child: run this case only.", "name"});
    cli.addOption({"data", "Child: folder of the rows.", "folder"});
    cli.addOption({"out", "Child: output file.", "file"});
    cli.process(app);
    try {
        // The same program is parent and child: with --case it measures in this process, without
        // it it fills the tables and starts itself again for each run.
        if (cli.isSet("case"))
            return child(cli.value("case"), cli.value("data"), cli.value("out"));
        QList<int> rows;
        for (const QString &r : cli.value("rows").split(','))
            rows << r.toInt();
        return parent(rows, cli.value("cases").split(','), std::max(1, cli.value("repeat").toInt()), cli.value("work"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korva_report_bench: %s\n", e.what());
        return 1;
    }
}
