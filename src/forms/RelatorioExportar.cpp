/*
 * Lets the user choose a format and a path, then hands the export to a hidden TF_Print_Form5 that
 * this dialog creates and owns. FormCreate has to run before the save button is used, because
 * B_LocalizaClick needs that hidden window. The chosen format decides which of the opener's
 * pointers is needed: the workbook writer or the query for a spreadsheet, the report for PDF. A
 * missing one raises an error at the press, not when the dialog opens.
 */
#include "forms/RelatorioExportar.h"

#include "forms/PrintForm5.h"
#include "platform/core/Error.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace korva::forms {

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);
    // The inherited search button serves as the save button here, so a press on it arrives in
    // B_LocalizaClick.
    B_Localiza()->setText(QStringLiteral("&Salvar"));
    B_Localiza()->setToolTip(QStringLiteral("Salvar"));
    setToolButtonVisible(b_detalhe(), false);
    setToolButtonVisible(b_imprime(), false);

    auto *layout = new QGridLayout(body());
    layout->setContentsMargins(12, 16, 12, 8);
    layout->setHorizontalSpacing(6);

    auto *label1 = new QLabel(QStringLiteral("Formato"), body());
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_formato = new QComboBox(body());
    m_formato->setObjectName(QStringLiteral("cxComboFormaExportar"));
    m_formato->setEditable(true);
    m_formato->setInsertPolicy(QComboBox::NoInsert);
    m_formato->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    m_formato->setFixedWidth(219);

    auto *label11 = new QLabel(QStringLiteral("Caminho"), body());
    label11->setObjectName(QStringLiteral("Label11"));
    label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_caminho = new QLineEdit(body());
    m_caminho->setObjectName(QStringLiteral("caminho"));
    m_caminho->setFixedWidth(331);

    m_bArquivo = new QToolButton(body());
    m_bArquivo->setObjectName(QStringLiteral("b_arquivo"));
    m_bArquivo->setAutoRaise(true);
    m_bArquivo->setFocusPolicy(Qt::NoFocus);
    m_bArquivo->setFixedSize(20, 22);
    m_bArquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(m_bArquivo, &QToolButton::clicked, this,
            ui::ModuleApplication::guard(this, [this](auto &&...) { b_arquivoClick(m_bArquivo); }));

    layout->addWidget(label1, 0, 0);
    layout->addWidget(m_formato, 0, 1, Qt::AlignLeft);
    layout->addWidget(label11, 1, 0);
    layout->addWidget(m_caminho, 1, 1, Qt::AlignLeft);
    layout->addWidget(m_bArquivo, 1, 2, Qt::AlignLeft);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(2, 1);
    setTabOrder(m_formato, m_caminho);

    m_saveDialog1 = new QFileDialog(this);
    m_saveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    m_saveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog1->setFileMode(QFileDialog::AnyFile);
    // This ending is added only to names picked in the file dialog without one; a path typed into
    // the field is used as typed.
    m_saveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    // Qt's own dialog: the same on every desktop, and reachable by the tests.
    m_saveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog asks nothing: the exports put their own overwrite questions.
    m_saveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
}

// Defined here because the header only declares TF_Print_Form5, and the unique_ptr needs the
// complete type to delete it.
TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::FormCreate(QObject *sender)
{
    TF_Consult_Form5::FormCreate(sender);
    // The window has both a Qt parent and a unique_ptr. Resetting the pointer deletes it first and
    // takes it off the parent's list of children, so it is not deleted twice.
    m_printForm = std::make_unique<TF_Print_Form5>(this);
    m_printForm->setVisible(false);
}

void TF_RelatorioExportar::FormShow(QObject *sender)
{
    TF_Consult_Form5::FormShow(sender);
    // Each showing starts at "Excel", whatever was chosen before.
    m_formato->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject *sender)
{
    TF_Consult_Form5::FormDestroy(sender);
    m_printForm.reset();
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    // Cancelling leaves the path already in the field untouched.
    if (m_saveDialog1->exec() == QDialog::Accepted && !m_saveDialog1->selectedFiles().isEmpty())
        m_caminho->setText(m_saveDialog1->selectedFiles().constFirst());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *sender)
{
    TF_Consult_Form5::B_LocalizaClick(sender);
    if (m_caminho->text().isEmpty()) {
        ui::messageBox(this, QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                       ui::MessageIcon::Information);
        m_caminho->setFocus();
        return;
    }
    // Null before FormCreate and again after FormDestroy; the error takes the place of a null
    // dereference below.
    if (!m_printForm)
        throw Error(QStringLiteral("Exportar: the dialog has not been created"));
    // A typed format counts as the entry it spells; any other text exports PDF.
    if (m_formato->findText(m_formato->currentText(), Qt::MatchFixedString) == 0) {
        // Entry 0 is "Excel", and the search ignores case, so a typed "excel" comes here, while
        // "pdf" gives 1 and "csv" gives -1 and both go to the PDF branch. The report's own
        // workbook is tried first, so Q_Registro may be null when planilha is set.
        if (planilha)
            m_printForm->exportar_planilha(m_caminho->text(), planilha);
        else if (Q_Registro)
            m_printForm->exportar_excel2(*Q_Registro, m_caminho->text());
        else
            throw Error(QStringLiteral("Exportar: no query to export"));
    } else {
        if (!ppRelatorio)
            throw Error(QStringLiteral("Exportar: no report to export"));
        // The ending is added before the call, so the overwrite question concerns the final name:
        // "saida" is checked and written as "saida.pdf".
        m_printForm->exportar_pdf(*ppRelatorio, m_caminho->text() + QStringLiteral(".pdf"));
    }
}

} // namespace korva::forms
