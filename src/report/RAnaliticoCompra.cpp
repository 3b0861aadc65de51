/*
 * Builds the filter window of the purchase report, checks what is typed in it and starts the
 * report. Leaving a code field runs its exit handler, which asks CodeChecker and shows the name or
 * the refusal; a search button, or F3, fills the field and then runs the same exit handler. The
 * preview, print and export buttons all end in gerar_relatorio, which gathers the controls into a
 * ReportFilters through filtros and hands it to m_run. The constructor builds the controls and
 * sets the text of the company query, but FormShow opens it, so the company list is empty until
 * the window is shown.
 */
#include "report/RAnaliticoCompra.h"

#include "data/U_KORVA.h"
#include "forms/DateEdit.h"
#include "forms/NumEdit.h"
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/ui/CancellableWait.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModuleApplication.h"
#include "report/AnaliticoSql.h"
#include "report/CodeChecker.h"
#include "report/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

using korva::forms::TNumEdit;
using korva::report::CodeAnswer;
using korva::report::CodeChecker;
using korva::report::RadioGroup;
namespace sql = korva::report::sql;
namespace ui = korva::ui;

namespace {

// References rather than copies: binding one does not read the string, so it does not matter which
// source file's globals are initialised first. A QString copied here at start-up could be taken
// before CodeChecker's own was built.
const QString &kTodos = CodeChecker::kTodos;
const QString &kTodas = CodeChecker::kTodas;

// The field's whole value for an integer parameter; beyond a 32-bit code it is held just
// past the range, where no row is.
qint64 inteiro(const TNumEdit *edit)
{
    // The limit is 2147483648, so 3000000000 becomes 2147483648 and 12.9 becomes 12. Clamping
    // comes before the cast because a double outside qint64's range cannot be converted with a
    // defined result.
    const double limit = double(std::numeric_limits<qint32>::max()) + 1;
    return qint64(std::clamp(std::trunc(edit->Value()), -limit, limit));
}

// Each exit check leaves the mouse pointer in its default shape, also on failure.
auto cursorPadrao()
{
    // Override cursors form a stack, so the loop pops until none is left. The guard runs when the
    // caller's variable goes out of scope, hence on early returns and exceptions as well.
    return qScopeGuard([] {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    });
}

QLabel *nomeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return label;
}

QLabel *rotulo(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TF_RAnaliticoCompra::TF_RAnaliticoCompra(QWidget *parent)
    : TF_Print_Form5(parent), m_run(std::make_unique<korva::report::AnaliticoRun>()),
      m_empresas(std::make_unique<korva::db::Query>())
{
    // Esc stops the report query while the window waits for its first rows.
    m_run->espera = korva::ui::cancellableWait;
    setObjectName(QStringLiteral("F_RAnaliticoCompra"));
    setWindowTitle(QStringLiteral("Relatório Analítico de Entradas"));
    setFixedSize(578, 433);
    setToolButtonVisible(B_Exportar(), true);
    criarControles();

    m_empresas->setSql(sql::empresas());
}

TF_RAnaliticoCompra::~TF_RAnaliticoCompra() = default;

// Adds one code row to the grid and returns its edit, handing the search button and name label
// back through the reference arguments. criarControles must have installed the grid on body()
// first, as the cast to QGridLayout is unchecked.
TNumEdit *TF_RAnaliticoCompra::codigoEdit(const QString &name, const QString &labelText, QToolButton *&button,
                                          QLabel *&nameLabel, const QString &allText, int row)
{
    auto *grid = static_cast<QGridLayout *>(body()->layout());
    auto *edit = new TNumEdit(body());
    edit->setObjectName(name);
    edit->setDecimals(0);
    edit->setShowSeparator(false);
    edit->setAlignment(TNumEdit::TextAlignment::Left);
    edit->setDisplayFormat(QStringLiteral("0"));
    edit->clear();
    edit->setFixedWidth(90);
    button = new QToolButton(body());
    button->setAutoRaise(true);
    // A click on the button leaves the focus where it is; pesquisar and btnMoedaClick then move it
    // to the edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    nameLabel = nomeLabel(body(), QString(), allText);
    grid->addWidget(rotulo(body(), QString(), labelText), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    grid->addWidget(nameLabel, row, 3, 1, 2);
    return edit;
}

void TF_RAnaliticoCompra::criarControles()
{
    auto *grid = new QGridLayout(body());
    grid->setContentsMargins(12, 10, 12, 8);
    grid->setHorizontalSpacing(6);
    grid->setColumnStretch(4, 1);

    grid->addWidget(rotulo(body(), QStringLiteral("Label7"), QStringLiteral("Empresa")), 0, 0);
    m_empresa = new QComboBox(body());
    m_empresa->setObjectName(QStringLiteral("DBLookupComboEmpresa"));
    m_empresa->setEditable(false);
    grid->addWidget(m_empresa, 0, 1, 1, 4);
    // activated fires for the user's choice and not when code changes the index, so refilling the
    // combo in FormShow does not overwrite m_empresaKey.
    connect(m_empresa, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_empresaKey = m_empresa->itemData(index).toDouble();
    });

    auto *periodo = new QLabel(QStringLiteral("Período"), body());
    periodo->setObjectName(QStringLiteral("Label2"));
    periodo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(periodo, 1, 0);
    auto dateEdit = [this](const QString &name) {
        auto *edit = new korva::forms::DateEdit(QDate::currentDate(), body());
        edit->setObjectName(name);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    m_inicio = dateEdit(QStringLiteral("AdrockDateTimeEdit1"));
    m_fim = dateEdit(QStringLiteral("AdrockDateTimeEdit2"));
    grid->addWidget(m_inicio, 1, 1, 1, 2);
    grid->addWidget(m_fim, 1, 3);

    m_fornecedor = codigoEdit(QStringLiteral("Edit_Fornecedor"), QStringLiteral("Fornecedor"), m_bFornecedor,
                              m_lFornecedor, kTodos, 2);
    m_familia =
        codigoEdit(QStringLiteral("Edit_Familia"), QStringLiteral("Família"), m_bFamilia, m_lFamilia, kTodos, 3);
    m_grupo = codigoEdit(QStringLiteral("Edit_Grupo"), QStringLiteral("Grupo"), m_bGrupo, m_lGrupo, kTodos, 4);
    m_material =
        codigoEdit(QStringLiteral("Edit_Material"), QStringLiteral("Material"), m_bMaterial, m_lMaterial, kTodos, 5);
    m_categoria = codigoEdit(QStringLiteral("Edit_Categoria"), QStringLiteral("Categoria"), m_bCategoria, m_lCategoria,
                             kTodos, 6);
    m_moeda = codigoEdit(QStringLiteral("edtMoeda"), QStringLiteral("Moeda"), m_bMoeda, m_lMoeda, kTodas, 7);
    m_moeda->setAlignment(TNumEdit::TextAlignment::Right);
    m_moeda->setShowSeparator(true);
    m_moeda->setDisplayFormat(QString()); // the page-box kind of edit: empty shows its 0

    const std::pair<QWidget *, const char *> names[] = {
        {m_bFornecedor, "b_fornecedor"},
        {m_lFornecedor, "Label_Fornecedor"},
        {m_bFamilia, "b_familia"},
        {m_lFamilia, "Label_Familia"},
        {m_bGrupo, "b_grupo"},
        {m_lGrupo, "Label_Grupo"},
        {m_bMaterial, "b_material"},
        {m_lMaterial, "Label_Material"},
        {m_bCategoria, "b_objeto_custo"},
        {m_lCategoria, "Label_Categoria"},
        {m_bMoeda, "btnMoeda"},
        {m_lMoeda, "lblDescMoeda"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromUtf8(name));
    const std::pair<int, const char *> labels[] = {{2, "Label1"}, {3, "Label4"}, {4, "Label3"},
                                                   {5, "Label9"}, {6, "Label6"}, {7, "lblMoeda"}};
    // The captions are found by grid position, so the row numbers above must match those passed to
    // codigoEdit; for an empty cell itemAtPosition returns null.
    for (const auto &[row, name] : labels)
        grid->itemAtPosition(row, 0)->widget()->setObjectName(QString::fromUtf8(name));

    grid->addWidget(rotulo(body(), QStringLiteral("Label5"), QStringLiteral("Compras")), 8, 0);
    m_compras = new RadioGroup(QStringLiteral("cxRadioGroup1"), QString(),
                               {QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta"), QStringLiteral("Ambas")},
                               3, body());
    m_compras->setFlat(true);
    m_compras->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    // Index 2 is "Ambas". filtros passes the index itself on as compras, so reordering the
    // captions would change what a choice means to the report.
    m_compras->setItemIndex(2);
    grid->addWidget(m_compras, 8, 1, 1, 4);

    m_quebra = new RadioGroup(QStringLiteral("cxRGQuebra"), QStringLiteral("Agrupar por: "),
                              {QStringLiteral("Fornecedor"), QStringLiteral("Material"),
                               QStringLiteral("Família/Grupo"), QStringLiteral("Nenhum")},
                              4, body());
    // Index 3 is "Nenhum", no grouping; this index also goes to the report as it stands.
    m_quebra->setItemIndex(3);
    grid->addWidget(m_quebra, 9, 0, 1, 5);

    m_suprimir = new QCheckBox(QStringLiteral("Suprimir Valores Repetidos no Relatório"), body());
    m_suprimir->setObjectName(QStringLiteral("CHK_Suprimir"));
    m_suprimir->setChecked(true);
    grid->addWidget(m_suprimir, 10, 0, 1, 5);
    grid->setRowStretch(11, 1);

    const QWidget *order[] = {m_empresa,  m_inicio,    m_fim,   m_fornecedor, m_familia, m_grupo,
                              m_material, m_categoria, m_moeda, m_compras,    m_quebra,  m_suprimir};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget *>(order[i - 1]), const_cast<QWidget *>(order[i]));

    const std::pair<TNumEdit *, void (TF_RAnaliticoCompra::*)(QObject *)> exits[] = {
        {m_fornecedor, &TF_RAnaliticoCompra::Edit_FornecedorExit},
        {m_familia, &TF_RAnaliticoCompra::Edit_FamiliaExit},
        {m_grupo, &TF_RAnaliticoCompra::Edit_GrupoExit},
        {m_material, &TF_RAnaliticoCompra::Edit_MaterialExit},
        {m_categoria, &TF_RAnaliticoCompra::Edit_CategoriaExit},
        {m_moeda, &TF_RAnaliticoCompra::edtMoedaExit},
    };
    // The init-capture copies the member pointer into the lambda, which outlives the loop; C++17
    // does not let a structured binding be captured by name.
    for (const auto &[edit, handler] : exits)
        edit->OnExit = [this, onExit = handler](QObject *sender) { (this->*onExit)(sender); };

    const std::pair<QToolButton *, void (TF_RAnaliticoCompra::*)(QObject *)> clicks[] = {
        {m_bFornecedor, &TF_RAnaliticoCompra::b_fornecedorClick},
        {m_bFamilia, &TF_RAnaliticoCompra::b_familiaClick},
        {m_bGrupo, &TF_RAnaliticoCompra::b_grupoClick},
        {m_bMaterial, &TF_RAnaliticoCompra::b_materialClick},
        {m_bCategoria, &TF_RAnaliticoCompra::b_objeto_custoClick},
        {m_bMoeda, &TF_RAnaliticoCompra::btnMoedaClick},
    };
    // clicked passes a checked flag, which the auto &&... parameter swallows; the handler gets the
    // button as its sender.
    for (const auto &[button, handler] : clicks)
        connect(button, &QToolButton::clicked, this,
                ui::ModuleApplication::guard(
                    this, [this, button = button, handler = handler](auto &&...) { (this->*handler)(button); }));

    // F3 opens the field's lookup, whatever the shift state; the category's runs its handler
    // directly, with no sender.
    const std::pair<TNumEdit *, std::function<void()>> keys[] = {
        {m_fornecedor, [this] { m_bFornecedor->click(); }}, {m_familia, [this] { m_bFamilia->click(); }},
        {m_grupo, [this] { m_bGrupo->click(); }},           {m_material, [this] { m_bMaterial->click(); }},
        {m_moeda, [this] { m_bMoeda->click(); }},           {m_categoria, [this] { b_objeto_custoClick(nullptr); }},
    };
    for (const auto &[edit, action] : keys)
        edit->OnKeyDown = [action = action](QObject *, int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_F3)
                action();
        };
}

// The key is stored even when the company is not in the list: findData then gives -1, the combo
// shows no choice and filtros sends an empty company text with the key.
void TF_RAnaliticoCompra::setEmpresaSelecionada(double codigo)
{
    m_empresaKey = codigo;
    m_empresa->setCurrentIndex(m_empresa->findData(codigo));
}

// A null pointer switches its searches off: pesquisar and btnMoedaClick return at once without it.
void TF_RAnaliticoCompra::setPesquisas(TF_PesquisaGlobal *pesquisa, TF_PesquisaGlobal5 *pesquisa5)
{
    m_pesquisa = pesquisa;
    m_pesquisa5 = pesquisa5;
}

// Each showing reads the companies anew and resets the period to today. The combo is filled before
// setEmpresaSelecionada, which has to find the code among its items.
void TF_RAnaliticoCompra::FormShow(QObject *sender)
{
    TF_Print_Form5::FormShow(sender);
    const QList<CodeChecker::Empresa> empresas = CodeChecker::empresas(*m_empresas);
    m_empresa->clear();
    for (const CodeChecker::Empresa &empresa : empresas)
        m_empresa->addItem(empresa.nome, empresa.codigo);
    setEmpresaSelecionada(EmpresaAtual());
    m_inicio->setDate(QDate::currentDate());
    m_fim->setDate(QDate::currentDate());
}

void TF_RAnaliticoCompra::B_VisualizaClick(QObject *sender)
{
    TF_Print_Form5::B_VisualizaClick(sender);
    gerar_relatorio(Destination::Screen);
}

void TF_RAnaliticoCompra::B_ImprimeClick(QObject *sender)
{
    TF_Print_Form5::B_ImprimeClick(sender);
    gerar_relatorio(Destination::Printer);
}

void TF_RAnaliticoCompra::B_ExportarClick(QObject *sender)
{
    TF_Print_Form5::B_ExportarClick(sender);
    gerar_relatorio(Destination::ExportDialog);
}

void TF_RAnaliticoCompra::abrirExportacao(korva::reporting::Report &report)
{
    exportar_relatorio(m_run->Q_Relatorio(), report, 0, [this](const QString &caminho) { m_run->planilha(caminho); });
}

void TF_RAnaliticoCompra::mensagem(const QString &text, int icon, const QString &caption)
{
    ui::messageBox(this, text, ui::MessageIcon(icon), caption);
}

void TF_RAnaliticoCompra::voltarFoco(QWidget *field)
{
    // A disabled or hidden field is skipped, as it cannot take the keyboard focus.
    if (field->isEnabled() && field->isVisible())
        field->setFocus();
}

// Shows an answer in three steps: the message if refused, then the label, then the focus back to
// the edit if refused. Returns whether the code was accepted.
bool TF_RAnaliticoCompra::mostrarResposta(TNumEdit *edit, QLabel *nameLabel, const CodeAnswer &resposta,
                                          const QString &caption)
{
    if (!resposta.aceito())
        mensagem(resposta.recusa, int(resposta.icone), caption);
    // isNull, not isEmpty: the category's permission refusal has a null name and leaves the label
    // alone, while an empty name is written.
    if (!resposta.nome.isNull())
        nameLabel->setText(resposta.nome);
    if (!resposta.aceito())
        voltarFoco(edit);
    return resposta.aceito();
}

void TF_RAnaliticoCompra::Edit_FornecedorExit(QObject *)
{
    // The guard needs a name: an unnamed temporary would run at once instead of at the end of the
    // handler.
    const auto reset = cursorPadrao();
    mostrarResposta(m_fornecedor, m_lFornecedor, CodeChecker::fornecedor(m_fornecedor->Value()), windowTitle());
}

// Does not use mostrarResposta because the answer also governs the group field: enabled for a
// chosen family, disabled for 0, and both cleared and disabled after a refusal.
void TF_RAnaliticoCompra::Edit_FamiliaExit(QObject *)
{
    const auto reset = cursorPadrao();
    auto habilitarGrupo = [this](bool on) {
        m_grupo->setEnabled(on);
        m_bGrupo->setEnabled(on);
    };
    const CodeAnswer resposta = CodeChecker::familia(m_familia->Value());
    if (resposta.aceito()) {
        m_lFamilia->setText(resposta.nome);
        const bool escolhida = !CodeChecker::vazio(m_familia->Value());
        habilitarGrupo(escolhida);
        // Comes after habilitarGrupo, since a disabled field cannot be given the focus.
        if (escolhida)
            m_grupo->setFocus();
        return;
    }
    mensagem(resposta.recusa, int(resposta.icone), windowTitle());
    // A group is checked within its family, so a refused family empties it, and its own exit check
    // is run to renew its label. That handler ignores its sender, so null will do.
    m_grupo->clear();
    Edit_GrupoExit(nullptr);
    habilitarGrupo(false);
    m_lFamilia->setText(resposta.nome);
    voltarFoco(m_familia);
}

void TF_RAnaliticoCompra::Edit_GrupoExit(QObject *)
{
    const auto reset = cursorPadrao();
    mostrarResposta(m_grupo, m_lGrupo, CodeChecker::grupo(m_grupo->Value(), m_familia->Value()), windowTitle());
}

void TF_RAnaliticoCompra::Edit_MaterialExit(QObject *)
{
    const auto reset = cursorPadrao();
    mostrarResposta(m_material, m_lMaterial,
                    CodeChecker::material(m_material->Value(), m_familia->Value(), m_grupo->Value()), windowTitle());
}

void TF_RAnaliticoCompra::Edit_CategoriaExit(QObject *)
{
    const auto reset = cursorPadrao();
    mostrarResposta(m_categoria, m_lCategoria, CodeChecker::categoria(m_categoria->Value()), windowTitle());
}

void TF_RAnaliticoCompra::edtMoedaExit(QObject *)
{
    const auto reset = cursorPadrao();
    // The currency's refusal carries the standard caption.
    mostrarResposta(m_moeda, m_lMoeda, CodeChecker::moeda(m_moeda->Value()), QString());
}

// Runs a search for a code: sets the statement, lets `bind` fill its parameters, opens the search
// window and, when something is chosen, puts it in the edit and calls `exit`. `bind` may be empty
// when there is nothing to fill in.
void TF_RAnaliticoCompra::pesquisar(TNumEdit *edit, const QStringList &lines,
                                    const std::function<void(korva::db::Query &)> &bind,
                                    void (TF_RAnaliticoCompra::*exit)(QObject *), QObject *sender)
{
    if (!m_pesquisa)
        return;
    edit->setFocus();
    m_pesquisa->Query().setSql(lines);
    if (bind)
        bind(m_pesquisa->Query());
    m_pesquisa->ResultField = 1;
    m_pesquisa->WordSearch = true;
    const QVariant chosen = m_pesquisa->Open();
    // Null means nothing was chosen, so the field and its label stay as they were.
    if (chosen.isNull())
        return;
    // The exit handler is called by hand so that a chosen code gets the same check as a typed one:
    // it renews the name and, for the family, enables the group.
    edit->setValue(chosen.toDouble());
    (this->*exit)(sender);
}

void TF_RAnaliticoCompra::b_fornecedorClick(QObject *sender)
{
    pesquisar(m_fornecedor, sql::pesquisaFornecedor(), {}, &TF_RAnaliticoCompra::Edit_FornecedorExit, sender);
}

void TF_RAnaliticoCompra::b_familiaClick(QObject *sender)
{
    pesquisar(m_familia, sql::pesquisaFamilia(), {}, &TF_RAnaliticoCompra::Edit_FamiliaExit, sender);
}

void TF_RAnaliticoCompra::b_grupoClick(QObject *sender)
{
    pesquisar(
        m_grupo, sql::pesquisaGrupo(),
        [this](korva::db::Query &q) {
            // Cut to its whole part like the family in CodeChecker::grupo, so 7.5 searches and
            // checks within family 7 alike.
            q.paramByName(QStringLiteral("Familia")).setFloat(std::trunc(m_familia->Value()));
        },
        &TF_RAnaliticoCompra::Edit_GrupoExit, sender);
}

void TF_RAnaliticoCompra::b_materialClick(QObject *sender)
{
    pesquisar(
        m_material, sql::pesquisaMaterial(),
        [this](korva::db::Query &q) {
            q.paramByName(QStringLiteral("codigo_familia")).setInteger(inteiro(m_familia));
            q.paramByName(QStringLiteral("codigo_grupo")).setInteger(inteiro(m_grupo));
        },
        &TF_RAnaliticoCompra::Edit_MaterialExit, sender);
}

void TF_RAnaliticoCompra::b_objeto_custoClick(QObject *sender)
{
    pesquisar(m_categoria, sql::pesquisaCategoria(), {}, &TF_RAnaliticoCompra::Edit_CategoriaExit, sender);
}

void TF_RAnaliticoCompra::btnMoedaClick(QObject *sender)
{
    if (!m_pesquisa5)
        return;
    m_moeda->setFocus();
    // The currency uses the other search window, which takes its statement in Open and returns the
    // choice from there, so this handler repeats the steps of pesquisar in its own way.
    const QVariant chosen = m_pesquisa5->Open(sql::pesquisaMoeda(), 1, 2, 3, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    m_moeda->setText(chosen.toString());
    edtMoedaExit(sender);
}

// Takes a snapshot of the controls. The codes go as the edits give them, without truncation, and
// the names are what the labels show now, so they depend on the exit handlers having run.
korva::report::ReportFilters TF_RAnaliticoCompra::filtros() const
{
    korva::report::ReportFilters f;
    f.empresa = m_empresaKey;
    f.inicio = m_inicio->date();
    f.fim = m_fim->date();
    f.fornecedor = m_fornecedor->Value();
    f.familia = m_familia->Value();
    f.grupo = m_grupo->Value();
    f.material = m_material->Value();
    f.categoria = m_categoria->Value();
    f.moeda = m_moeda->Value();
    f.compras = m_compras->itemIndex();
    f.quebra = m_quebra->itemIndex();
    f.suprimir = m_suprimir->isChecked();
    f.textoEmpresa = m_empresa->currentIndex() >= 0 ? m_empresa->currentText() : QString();
    f.textoFornecedor = m_lFornecedor->text();
    f.textoFamilia = m_lFamilia->text();
    f.textoGrupo = m_lGrupo->text();
    f.textoMaterial = m_lMaterial->text();
    f.textoCategoria = m_lCategoria->text();
    return f;
}

// Hands m_run the filters and two callbacks: one shows its messages under the window's title, the
// other receives the report to present.
bool TF_RAnaliticoCompra::gerar_relatorio(Destination destination, const QString &arquivo)
{
    return m_run->executar(
        filtros(), destination,
        [this](const QString &text, ui::MessageIcon icon) { mensagem(text, int(icon), windowTitle()); }, arquivo,
        [this, destination](korva::reporting::Report &report) {
            // An export goes straight to the export dialog; otherwise the preview opens and offers
            // the same export through its callback. That callback holds `report` by reference, so
            // the report must live as long as the preview can call it.
            if (destination == Destination::ExportDialog)
                abrirExportacao(report);
            else
                Preview(this, report, [this, &report] { abrirExportacao(report); });
        });
}
