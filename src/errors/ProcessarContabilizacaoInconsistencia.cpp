/*
 * Builds the window over one query that feeds both the grid and the report. The constructor opens
 * the query, wraps it in the model, lays out grid and footer, then fills the report's bands and
 * ties the report to the same rows through m_dataset. FormCreate prepares the company and period
 * texts, and RelatorioBeforePrint copies them into the header when a print starts. After the query
 * is reopened the footer has to be refreshed too, which reopen does.
 */
#include "errors/ProcessarContabilizacaoInconsistencia.h"

#include "data/U_KORVA.h"
#include "errors/ErrosSql.h"
#include "errors/InconsistenciaGridModel.h"
#include "platform/db/Query.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Line.h"
#include "platform/reporting/Memo.h"
#include "platform/reporting/Placing.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/SystemVariable.h"
#include "platform/text/Conversions.h"
#include "platform/text/DisplayFormat.h"
#include "platform/text/FormatSettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using korva::reporting::DataText;
using korva::reporting::Label;
using korva::reporting::Line;
using korva::reporting::Memo;
using korva::reporting::Report;
using korva::reporting::ReportFont;
using korva::reporting::reportFont;
using korva::reporting::SystemVariable;

namespace {

// Length of the horizontal rules in millimetres and right limit of the page number, which gets
// 202.142 - 194.998 = 7.144.
constexpr double pageWidth = 202.142;

// A text line's height in millimetres for a font of that size.
double lineHeight(double points) { return points * 25.4 / 72.0 * 1.2; }

// Gives an element already added to a band its font and box. The height follows from the font: 8
// points make 8 * 25.4 / 72 * 1.2 = 3.387 mm, which fits the detail band's 3.704. The element
// comes back as its own type, so callers can go on to set its format or alignment.
template <class T>
T &place(T &element, const ReportFont &font, double left, double top, double width)
{
    element.font = font;
    element.geometry = QRectF(left, top, width, lineHeight(font.pointSize));
    return element;
}

// Text with the same font-derived height as place gives; returned so that the caller can change
// its alignment.
Label &label(korva::reporting::Band &band, const QString &name, const QString &text, const ReportFont &font,
             double left, double top, double width)
{
    return korva::reporting::addLabel(band, name, text, QRectF(left, top, width, lineHeight(font.pointSize)), font);
}

// A rule 0.3 mm high whose length is fixed, whatever its left edge.
Line &line(korva::reporting::Band &band, const QString &name, double left, double top)
{
    return korva::reporting::addRule(band, name, QRectF(left, top, pageWidth, 0.3));
}

// A detail field in 8 points at the top of the band; field must be a column the query selects.
DataText &dataText(korva::reporting::Band &band, const QString &name, const QString &field, Qt::Alignment alignment,
                   double left, double width)
{
    auto &text = place(band.add<DataText>(name, field), reportFont(8), left, 0, width);
    text.alignment = alignment;
    return text;
}

// Fills the page header, the detail band and the page footer, with positions in millimetres from
// each band's own top left. Nothing here reads the query; the detail elements just name its
// fields.
void buildRelatorio(Report &report)
{
    report.pageSetup.paper = QSizeF(210.079, 296.863);
    report.pageSetup.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);

    auto &header = report.pageHeader;
    header.height = 38.1;
    label(header, QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"),
          reportFont(14, true), 99.748, 11.377, 97.102)
        .alignment = Qt::AlignRight;
    line(header, QStringLiteral("ppLine1"), 0.265, 18.256);
    const ReportFont italic9 = reportFont(9, false, true);
    label(header, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), italic9, 0.794, 20.638, 14.5);
    // This label and pplbPeriodo hold a dash until RelatorioBeforePrint finds them by name and
    // puts in the real texts, so neither name may change here alone.
    label(header, QStringLiteral("pplbEmpresa"), QStringLiteral("-"), italic9, 15.61, 20.638, 113.242);
    label(header, QStringLiteral("ppLabel3"), QStringLiteral("Período:"), italic9, 2.117, 25.4, 13.2);
    label(header, QStringLiteral("pplbPeriodo"), QStringLiteral("-"), italic9, 15.61, 25.4, 67.733);
    line(header, QStringLiteral("ppLine2"), 0, 32.808);
    // The titles stand over the detail fields further down, so a column moved here must be moved
    // there as well. Left edges need not be equal: CHAVE is right-aligned from 30.956 to 48.419,
    // and its title starts at 40.217.
    const struct {
        const char *name;
        const char *caption;
        double left;
        double width;
    } titles[] = {
        {"ppLabelEmpresa", "Empresa", 0.794, 12.0},      {"ppLabelData", "Data", 13.229, 16.9},
        {"ppLabelChave", "Chave", 40.217, 9.0},          {"ppLabelEspecie", "Espécie", 49.477, 36.0},
        {"ppLabelDocumento", "Documento", 86.519, 21.0}, {"ppLabelDescricao", "Descrição", 107.95, 85.461},
    };
    // The captions are narrow literals with accents, hence the conversion from UTF-8.
    for (const auto &title : titles)
        label(header, QString::fromUtf8(title.name), QString::fromUtf8(title.caption), reportFont(8), title.left,
              33.338, title.width);
    line(header, QStringLiteral("ppLine3"), 0, 37.306);

    auto &detail = report.detail;
    detail.height = 3.704;
    dataText(detail, QStringLiteral("ppDBText5"), QStringLiteral("CODIGO_EMPRESA"), Qt::AlignRight, 0.529, 11.113);
    dataText(detail, QStringLiteral("ppDBText4"), QStringLiteral("DATA"), Qt::AlignLeft, 13.229, 16.933);
    dataText(detail, QStringLiteral("ppDBText8"), QStringLiteral("CHAVE"), Qt::AlignRight, 30.956, 17.463);
    dataText(detail, QStringLiteral("ppDBText6"), QStringLiteral("ESPECIE"), Qt::AlignLeft, 49.213, 35.983);
    dataText(detail, QStringLiteral("ppDBText12"), QStringLiteral("DOCUMENTO"), Qt::AlignLeft, 86.519, 20.638);
    // The report prints DESCRICAO_ERRO, the whole message, where the grid shows DESCRICAO, its
    // first 250 characters.
    auto &memo = place(detail.add<Memo>(QStringLiteral("ppDBMemo1")), reportFont(8), 107.95, 0, 85.461);
    memo.field = QStringLiteral("DESCRICAO_ERRO");
    memo.stretch = true;

    auto &footer = report.pageFooter;
    footer.height = 5.027;
    line(footer, QStringLiteral("ppLine6"), 0, 0);
    const ReportFont plain9 = reportFont(9);
    label(footer, QStringLiteral("ppLabel28"), QStringLiteral("Korva - Sistemas Corporativos - RB"), plain9, 0, 0.529,
          60);
    label(footer, QStringLiteral("ppLabel29"), QStringLiteral("Emissão:"), plain9, 138.377, 0.529, 14.5);
    auto &date =
        place(footer.add<SystemVariable>(QStringLiteral("ppSystemVariable5"), SystemVariable::Variable::PrintDateTime),
              plain9, 153.723, 0.529, 20);
    // The format is taken while the report is built, not at printing, and it is a date format, so
    // the element bound to PrintDateTime is given no time part.
    date.format = korva::text::FormatSettings::module().shortDateFormat;
    label(footer, QStringLiteral("ppLabel30"), QStringLiteral("Pag.:"), plain9, 178.859, 0.529, 9);
    place(footer.add<SystemVariable>(QStringLiteral("ppSystemVariable6"), SystemVariable::Variable::PageNumber), plain9,
          194.998, 0.529, pageWidth - 194.998)
        .alignment = Qt::AlignRight;
}

} // namespace

// m_dataset is initialised from *m_query in the class, so m_query has to stay declared before it.
// Members are destroyed in reverse, which lets the report and then the dataset go before the query
// they read. The widgets and the model are handed to Qt parents, which delete them.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent), m_query(std::make_unique<korva::db::Query>(QStringLiteral("Data_Base"))),
      m_relatorio(std::make_unique<Report>(QStringLiteral("Relatorio")))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    auto *divider = new QWidget(ToolBar1());
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFixedWidth(8);
    ToolBar1()->addWidget(divider);
    m_bImprime =
        addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    connect(m_bImprime, &QToolButton::clicked, this,
            korva::ui::ModuleApplication::guard(this, [this](auto &&...) { B_ImprimeClick(m_bImprime); }));

    // Opened before the model and the footer are made, as both take their content from it.
    m_query->setSql(korva::errors::sql::inconsistencias());
    m_query->open();

    m_model = new InconsistenciaGridModel(*m_query, this);
    m_model->setObjectName(QStringLiteral("DS_Inconsistencia"));

    auto *grid = new QWidget(body());
    grid->setObjectName(QStringLiteral("cxGrid1"));
    m_view = new QTableView(grid);
    m_view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    // Gives the rows one common height, the font's line plus 6 pixels, without measuring each row.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->horizontalHeader()->setStretchLastSection(true);
    const auto &columns = InconsistenciaGridModel::columns();
    // The model has to be set by now, since the view has no sections to size without it. The five
    // fixed widths add up to 76 + 74 + 69 + 126 + 146 = 491 pixels; DESCRICAO has width 0 and,
    // being last, stretches over what is left.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            m_view->setColumnWidth(int(i), columns[i].width);

    // The footer's one summary sits under the "Empresa" column and follows its width.
    auto *footer = new QWidget(grid);
    footer->setObjectName(QStringLiteral("cxGrid1DBTableView1Footer"));
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 2, 0, 2);
    footerLayout->setSpacing(0);
    m_footerSummary = new QLabel(footer);
    m_footerSummary->setObjectName(QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESAFooter"));
    m_footerSummary->setFrameShape(QFrame::StyledPanel);
    m_footerSummary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The columns start inside the view's frame, so the label is shifted by the frame's width to
    // stand exactly under the first one.
    footerLayout->addSpacing(m_view->frameWidth());
    footerLayout->addWidget(m_footerSummary);
    footerLayout->addStretch(1);
    // The signal reports later resizes of any column, and the width set above came before the
    // connection, so the function is also called once by hand.
    const auto followColumn = [this] { m_footerSummary->setFixedWidth(m_view->columnWidth(0)); };
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, followColumn);
    followColumn();

    auto *gridLayout = new QVBoxLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_view, 1);
    gridLayout->addWidget(footer);
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(grid);

    buildRelatorio(*m_relatorio);
    m_relatorio->setDataset(&m_dataset);
    // The header texts are filled in at print time, because FormCreate has not run yet when the
    // report is built.
    m_relatorio->beforePrint = [this](Report &) { RelatorioBeforePrint(this); };

    updateFooter();
    // The creation handler runs as part of the creation, not at the first showing: the window may
    // never be shown.
    ensurePolished();
}

// Defined here, where Query and Report are complete types; the header only declares them, and
// unique_ptr needs the full type to delete its object.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

// Both steps run inside one change of the model, so that it learns of the new rows, instead of on
// the query behind its back. The footer is plain text and must be set again afterwards.
void TF_ProcessarContabilizacaoInconsistencia::reopen()
{
    m_model->change([](korva::db::Query &query) {
        query.close();
        query.open();
    });
    updateFooter();
}

// A query that is not open counts as 0 and is not asked for its records.
void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    const qsizetype count = m_query->isActive() ? m_query->recordCount() : 0;
    m_footerSummary->setText(korva::text::formatFloat(u"Total:,0", double(count)));
}

// Prepares the two texts the report header shows. Both ends of the period come from the server's
// current time, so they show the same day unless the date changes between the two calls.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *sender)
{
    TF_Single_Form5::FormCreate(sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    const QString &dateFormat = korva::text::FormatSettings::module().shortDateFormat;
    const QString inicio = korva::text::formatDateTime(dateFormat, DataHoraServidor());
    const QString fim = korva::text::formatDateTime(dateFormat, DataHoraServidor());
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

// Printing sets off beforePrint, and with it RelatorioBeforePrint, so the header needs no
// preparation here.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    m_relatorio->print(korva::reporting::PrintJob{.device = korva::reporting::PrintJob::Device::Printer});
}

// Both names must match labels added in buildRelatorio, since the results are used directly. The
// texts are public members read at each print, so a value set after creation is the one printed.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject *)
{
    m_relatorio->find<Label>(QStringLiteral("pplbEmpresa"))->text = sEmpresaContabil;
    m_relatorio->find<Label>(QStringLiteral("pplbPeriodo"))->text = sPeriodoContabil;
}
