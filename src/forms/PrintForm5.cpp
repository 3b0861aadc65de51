/*
 * Gives report windows their common behaviour: the constructor builds the toolbar and the print
 * dialog, and the first Polish event runs FormCreate, which wires the view, print and export
 * buttons. A press on one of them passes through its Evento method into guardPress, which settles
 * the focused field and refuses overlapping presses before the virtual click handler runs. The
 * export methods turn a query or a report into a file; exportar_planilha puts the closing question
 * and the error box around a writer, while exportar_excel and exportar_pdf let failures through.
 * Flags for the press and for creation, and a worksheet counter, last from call to call.
 */
#include "forms/PrintForm5.h"

#include "forms/CalcTable.h"
#include "forms/EnterKeyPreview.h"
#include "forms/Preview.h"
#include "forms/PrintFormTranslations.h"
#include "forms/RelatorioExportar.h"
#include "forms/SpreadsheetOpener.h"
#include "forms/XlsxWorkbook.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/reporting/PrintOutput.h"
#include "platform/reporting/Report.h"
#include "platform/text/Conversions.h"
#include "platform/text/FormatSettings.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace korva::forms {

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(481, 199);

    m_bVisualiza = addToolButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                 QStringLiteral("Exibir o relatório em vídeo"));
    m_bImprime =
        addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    m_bExportar =
        addToolButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"), false);
    m_bEnvia =
        addToolButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"), false);
    m_bSair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    // Connected here and not in FormCreate, and without guardPress: a press on this button is not
    // dropped while a report is still being served.
    connect(m_bSair, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { B_SairClick(m_bSair); }));

    auto *divider = new QWidget(ToolBar1());
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFixedWidth(8);
    ToolBar1()->addWidget(divider);

    m_printDialog1 = new QPrintDialog(&reporting::currentPrinter(), this);
    m_printDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    m_printDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);

    // Key preview: the window sees each key before the focused control.
    new EnterKeyPreview(this, [this](QChar &key) { FormKeyPress(this, key); });

    // Without a module application the window keeps the Portuguese captions set above.
    if (ui::ModuleApplication *application = ui::ModuleApplication::of(this))
        application->languages().registerWindow(this, printFormTranslations());
}

void TF_Print_Form5::FormCreate(QObject *)
{
    // Pending events are handled here, before the buttons are connected. An override of FormCreate
    // has to call this one, or the three action buttons stay without a handler.
    QCoreApplication::processEvents();
    connect(m_bVisualiza, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { EventoVisualizaPai(m_bVisualiza); }));
    connect(m_bImprime, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { EventoImprimePai(m_bImprime); }));
    connect(m_bExportar, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { EventoExportarPai(m_bExportar); }));
    m_botaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (EnterKeyPreview::moveOn(focusWidget(), key))
        focusNextChild();
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_ExportarClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *) { close(); }

void TF_Print_Form5::B_ConfiguraClick(QObject *) { m_printDialog1->exec(); }

void TF_Print_Form5::ToolButton6Click(QObject *) { close(); }

void TF_Print_Form5::Preview(QObject *, reporting::Report &report, const std::function<void()> &exportar)
{
    const auto preview = std::make_unique<TF_Preview>(this);
    preview->Execute(report, exportar);
}

void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    // The writer keeps its worksheets between calls: one more each time.
    ++m_xlsWorksheets;
    // The counter was raised before the writer runs, outside its error handling, so an export that
    // fails still counts towards the next one's worksheets.
    exportar_planilha(caminho, [this, &Q_Registro](const QString &arquivo) {
        XlsxWorkbook xls(arquivo);
        const int sheet = xls.addWorksheet(QStringLiteral("Relatório"));
        // On a window's first export the counter goes from 1 to 2, so one empty sheet follows
        // "Relatório"; on the third it is 4 and three follow.
        for (int empty = 1; empty < m_xlsWorksheets; ++empty)
            xls.addWorksheet();

        Q_Registro.first();
        const int fieldCount = Q_Registro.fieldCount();
        // Each Field refers to the query and not to one record, so the list is built once and
        // gives the current record's values after every next().
        std::vector<db::Field> fields;
        fields.reserve(size_t(fieldCount));
        for (int column = 0; column < fieldCount; ++column) {
            fields.push_back(Q_Registro.field(column));
            xls.writeText(sheet, 0, column, fields.back().name());
        }
        // Row 0 holds the field names, written before the loop, so a query without records still
        // gives a header; the first record goes to row 1.
        int row = 0;
        while (!Q_Registro.eof()) {
            ++row;
            for (const db::Field &field : fields) {
                switch (field.type()) {
                case db::FieldType::Float:
                    xls.writeNumber(sheet, row, field.index(), field.asFloat());
                    break;
                case db::FieldType::Integer:
                    // Exact as a number: 32 bits fit a spreadsheet's doubles. Small and large
                    // integers go as their display text, digit for digit.
                    xls.writeNumber(sheet, row, field.index(), double(field.asInteger()));
                    break;
                case db::FieldType::DateTime:
                    xls.writeDateTime(sheet, row, field.index(), field.asDateTime());
                    break;
                default:
                    xls.writeText(sheet, row, field.index(), field.displayText());
                    break;
                }
            }
            Q_Registro.next();
        }
        // Saving ends the writer, and the workbook object is gone when the lambda returns, before
        // exportar_planilha offers to open the file.
        xls.save();
    });
}

void TF_Print_Form5::exportar_planilha(const QString &caminho, const Planilha &escrever)
{
    // The try also spans the question and the opening of the file, so a standard exception from
    // either ends in the same error box as one from the writer.
    try {
        escrever(caminho);
        if (ui::messageBox(this, QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                           ui::MessageIcon::Question, QStringLiteral(".:: Processo Concluído ::."),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            abrir_planilha(caminho);
    } catch (const std::exception &) {
        ui::messageBox(this,
                       QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                                      "programa: Office ou OpenOffice."),
                       ui::MessageIcon::Information);
    }
}

void TF_Print_Form5::abrir_planilha(const QString &caminho)
{
    if (!SpreadsheetOpener::open(caminho))
        ui::messageBox(this,
                       QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                      "Verifique se algum destes softwares estão instalado!"),
                       ui::MessageIcon::Warning, QStringLiteral(".:: Advertência ::."));
}

bool TF_Print_Form5::mayReplace(const QString &caminho)
{
    // Nothing at the path means nothing to ask. Below, any answer other than Yes counts as a
    // refusal, and the callers then return without writing.
    if (!QFileInfo::exists(caminho))
        return true;
    return ui::messageBox(this,
                          QStringLiteral("O Arquivo informado já existe. \r\n"
                                         "Deseja sobrescrever o arquivo existente?"),
                          ui::MessageIcon::Warning, {}, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

namespace {

// A date alone in the module's short date format ("dd/mm/yyyy").
bool isShortDate(const QString &text)
{
    QString format = text::FormatSettings::module().shortDateFormat;
    // Qt's date formats spell the month with a capital M, so "dd/mm/yyyy" has to become
    // "dd/MM/yyyy". With that format "31/12/2024" is a date, while "31/02/2024" is no valid day
    // and "31/12/2024 10:00" has text left over, so both are refused.
    format.replace(QLatin1Char('m'), QLatin1Char('M'));
    return QDate::fromString(text, format).isValid();
}

} // namespace

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!mayReplace(caminho))
        return;
    CalcTable sheet;
    if (NumeroTotalColunas == 0)
        NumeroTotalColunas = Q_Registro.fieldCount();
    Q_Registro.first();
    {
        // The block ends the wait cursor before the file is saved and the message shown; the scope
        // guard also restores it when reading a record throws.
        setCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([this] { unsetCursor(); });
        // Sheet cells count from 1 and query fields from 0, hence i - 1. Record j lands in row j +
        // 1 because row 1 holds the names, which are written along with the first record; a query
        // without records writes no cells.
        for (int j = 1; !Q_Registro.eof(); ++j) {
            for (int i = 1; i <= NumeroTotalColunas; ++i) {
                const db::Field field = Q_Registro.field(i - 1);
                if (j == 1) {
                    const QString name = field.name();
                    // Widths only grow: a six-letter name in a column narrower than 6 sets it to
                    // 9. A later value of 20 characters sets it to 30, and shorter ones then leave
                    // it alone.
                    if (sheet.columnWidth(i) < name.size())
                        sheet.setColumnWidth(i, double(name.size() + 3));
                    sheet.setText(1, i, name);
                }
                // Typed by the value's text, not by the field's type.
                const QString text = field.asString();
                if (!field.isNull() && sheet.columnWidth(i) < text.size())
                    sheet.setColumnWidth(i, double(text.size() + 10));
                // The order decides the cell type: number first, then date, then plain text. A
                // text field holding "123" therefore becomes a number cell, and a value that is
                // neither a number nor a date in the short format is kept as text.
                if (text::tryParseFloat(text))
                    sheet.setNumber(j + 1, i, field.asFloat());
                else if (isShortDate(text))
                    sheet.setDate(j + 1, i, field.asDateTime().date());
                else
                    sheet.setText(j + 1, i, text);
            }
            sheet.flush();
            Q_Registro.next();
        }
    }
    sheet.saveAs(caminho);
    ui::messageBox(this, QStringLiteral("Relatório exportado com sucesso"), ui::MessageIcon::Information);
}

void TF_Print_Form5::exportar_pdf(reporting::Report &ppRelatorio, const QString &caminho)
{
    if (!mayReplace(caminho))
        return;
    ppRelatorio.print(reporting::PrintJob{.device = reporting::PrintJob::Device::PdfFile, .fileName = caminho});
    ui::messageBox(this, QStringLiteral("Relatório exportado com sucesso"), ui::MessageIcon::Information);
}

void TF_Print_Form5::exportar_relatorio(db::Query &Q_Registro, reporting::Report &ppRelatorio, int NumeroTotalColunas,
                                        const Planilha &planilha)
{
    const auto dialog = std::make_unique<TF_RelatorioExportar>(this);
    // The dialog only borrows the query and the report through these pointers. That holds because
    // exec() returns after the dialog has closed and the dialog is destroyed before this method
    // ends. They must be set before exec(), since its save button reads them.
    dialog->Q_Registro = &Q_Registro;
    dialog->ppRelatorio = &ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->planilha = planilha;
    dialog->exec();
}

template <class Handler>
void TF_Print_Form5::guardPress(QObject *sender, Handler handler)
{
    // Clearing the focus runs the field's exit check, which may even destroy the control; the
    // QPointer then turns null and the comparison below is skipped.
    if (const QPointer<QWidget> active = focusWidget()) {
        const ui::ModuleApplication *application = ui::ModuleApplication::of(this);
        // A failing exit check does not throw to this point, so it is noticed by the count: 3
        // before and 4 after means that it failed, and the press ends.
        const quint64 failures = application ? application->failureCount() : 0;
        active->clearFocus();
        // A refused exit keeps the focus on its control or puts it back there, or fails (its
        // failure has gone to the module's handler already). A check that succeeded may move
        // the focus on to the next field: the press goes on.
        if ((active && focusWidget() == active) || (application && application->failureCount() != failures))
            throw Abort();
    }
    // Report generation and the preview let window messages through: a second press can arrive
    // while the first is still served.
    if (m_botaoClicado)
        throw Abort();
    // Set only after both refusals, with the release created after it: a second press that is
    // turned away must not clear the flag held by the first. The release also runs when the
    // handler throws, so the buttons do not stay blocked.
    m_botaoClicado = true;
    const auto release = qScopeGuard([this] { m_botaoClicado = false; });
    handler(sender);
}

void TF_Print_Form5::EventoVisualizaPai(QObject *sender)
{
    // The call inside the lambda is virtual, so it reaches the report window's own override.
    guardPress(sender, [this](QObject *button) { B_VisualizaClick(button); });
}

void TF_Print_Form5::EventoImprimePai(QObject *sender)
{
    guardPress(sender, [this](QObject *button) { B_ImprimeClick(button); });
}

void TF_Print_Form5::EventoExportarPai(QObject *sender)
{
    guardPress(sender, [this](QObject *button) { B_ExportarClick(button); });
}

bool TF_Print_Form5::event(QEvent *event)
{
    // Creation waits for this event because a virtual call from the constructor would not reach a
    // derived window's FormCreate. The flag is set before the dispatch: FormCreate processes
    // events, and a Polish arriving meanwhile must not start it again.
    if (event->type() == QEvent::Polish && !m_created) {
        m_created = true;
        ui::ModuleApplication::dispatchFor(this, [this] { FormCreate(this); });
    }
    return TF_Global_Form5::event(event);
}

void TF_Print_Form5::guardedShowEvent(QShowEvent *event)
{
    TF_Global_Form5::guardedShowEvent(event);
    FormShow(this);
}

void TF_Print_Form5::guardedKeyPressEvent(QKeyEvent *event)
{
    // Only Escape without modifiers is dropped; with Shift or Ctrl held it still goes to the base
    // class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    TF_Global_Form5::guardedKeyPressEvent(event);
}

} // namespace korva::forms
