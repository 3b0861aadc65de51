#include "report/RAnaliticoCompra.h"

#include "data/U_KORVA.h"
#include "forms/NumEdit.h"
#include "lookup/Instances.h"
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Report.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModuleApplication.h"
#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoSql.h"
#include "report/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

using korva::forms::TNumEdit;
using korva::report::AnaliticoLayouts;
using korva::report::RadioGroup;
namespace sql = korva::report::sql;
namespace ui = korva::ui;

namespace {

const QString kTodos = QStringLiteral("< Todos >");
const QString kTodas = QStringLiteral("< Todas >");

// The field's value as a whole number; none when it does not fit a 32-bit code, which no
// row can have.
std::optional<qint64> codigo(const TNumEdit *edit)
{
    const double value = std::trunc(edit->Value());
    if (std::abs(value) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint64(value);
}

// The field's whole value for an integer parameter; beyond a 32-bit code it is held just
// past the range, where no row is.
qint64 inteiro(const TNumEdit *edit)
{
    const double limit = double(std::numeric_limits<qint32>::max()) + 1;
    return qint64(std::clamp(std::trunc(edit->Value()), -limit, limit));
}

bool vazio(const TNumEdit *edit)
{
    return std::trunc(edit->Value()) == 0;
}

// The field's whole value as decimal text, for conditions built from numbers only.
QString numero(const TNumEdit *edit)
{
    return QString::number(std::trunc(edit->Value()), 'f', 0);
}

// Each exit check leaves the mouse pointer in its default shape, also on failure.
auto cursorPadrao()
{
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
    : TF_Print_Form5(parent),
      m_relatorio(std::make_unique<korva::db::Query>()),
      m_cifras(std::make_unique<korva::db::Query>()),
      m_contas(std::make_unique<korva::db::Query>(QStringLiteral("data_base"))),
      m_contasNotas(std::make_unique<korva::db::Query>()),
      m_empresas(std::make_unique<korva::db::Query>())
{
    setObjectName(QStringLiteral("F_RAnaliticoCompra"));
    setWindowTitle(QStringLiteral("Relatório Analítico de Entradas"));
    setFixedSize(578, 433);
    criarControles();

    m_qsql = sql::relatorio();
    m_relatorio->setSql(m_qsql);
    m_cifras->setSql(sql::cifras());
    m_contas->setSql(sql::contasRelatorio());
    m_empresas->setSql(sql::empresas());
    m_layouts = std::make_unique<AnaliticoLayouts>(
        *m_relatorio, AnaliticoLayouts::Callbacks{[this] { return listar_contas(); }, [] { return LogotipoEmpresa(); }});
}

TF_RAnaliticoCompra::~TF_RAnaliticoCompra() = default;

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
    connect(m_empresa, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_empresaKey = m_empresa->itemData(index).toDouble();
    });

    auto *periodo = new QLabel(QStringLiteral("Período"), body());
    periodo->setObjectName(QStringLiteral("Label2"));
    periodo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(periodo, 1, 0);
    auto dateEdit = [this](const QString &name) {
        auto *edit = new QDateEdit(QDate::currentDate(), body());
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
    m_familia = codigoEdit(QStringLiteral("Edit_Familia"), QStringLiteral("Família"), m_bFamilia, m_lFamilia,
                           kTodos, 3);
    m_grupo = codigoEdit(QStringLiteral("Edit_Grupo"), QStringLiteral("Grupo"), m_bGrupo, m_lGrupo, kTodos, 4);
    m_material = codigoEdit(QStringLiteral("Edit_Material"), QStringLiteral("Material"), m_bMaterial, m_lMaterial,
                            kTodos, 5);
    m_categoria = codigoEdit(QStringLiteral("Edit_Categoria"), QStringLiteral("Categoria"), m_bCategoria,
                             m_lCategoria, kTodos, 6);
    m_moeda = codigoEdit(QStringLiteral("edtMoeda"), QStringLiteral("Moeda"), m_bMoeda, m_lMoeda, kTodas, 7);
    m_moeda->setAlignment(TNumEdit::TextAlignment::Right);
    m_moeda->setShowSeparator(true);
    m_moeda->setDisplayFormat(QString()); // the page-box kind of edit: empty shows its 0

    const std::pair<QWidget *, const char *> names[] = {
        {m_bFornecedor, "b_fornecedor"}, {m_lFornecedor, "Label_Fornecedor"}, {m_bFamilia, "b_familia"},
        {m_lFamilia, "Label_Familia"},   {m_bGrupo, "b_grupo"},               {m_lGrupo, "Label_Grupo"},
        {m_bMaterial, "b_material"},     {m_lMaterial, "Label_Material"},     {m_bCategoria, "b_objeto_custo"},
        {m_lCategoria, "Label_Categoria"}, {m_bMoeda, "btnMoeda"},            {m_lMoeda, "lblDescMoeda"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromUtf8(name));
    const std::pair<int, const char *> labels[] = {{2, "Label1"}, {3, "Label4"}, {4, "Label3"},
                                                   {5, "Label9"}, {6, "Label6"}, {7, "lblMoeda"}};
    for (const auto &[row, name] : labels)
        grid->itemAtPosition(row, 0)->widget()->setObjectName(QString::fromUtf8(name));

    grid->addWidget(rotulo(body(), QStringLiteral("Label5"), QStringLiteral("Compras")), 8, 0);
    m_compras = new RadioGroup(QStringLiteral("cxRadioGroup1"), QString(),
                               {QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta"), QStringLiteral("Ambas")},
                               3, body());
    m_compras->setFlat(true);
    m_compras->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    m_compras->setItemIndex(2);
    grid->addWidget(m_compras, 8, 1, 1, 4);

    m_quebra = new RadioGroup(QStringLiteral("cxRGQuebra"), QStringLiteral("Agrupar por: "),
                              {QStringLiteral("Fornecedor"), QStringLiteral("Material"), QStringLiteral("Família/Grupo"),
                               QStringLiteral("Nenhum")},
                              4, body());
    m_quebra->setItemIndex(3);
    grid->addWidget(m_quebra, 9, 0, 1, 5);

    m_suprimir = new QCheckBox(QStringLiteral("Suprimir Valores Repetidos no Relatório"), body());
    m_suprimir->setObjectName(QStringLiteral("CHK_Suprimir"));
    m_suprimir->setChecked(true);
    grid->addWidget(m_suprimir, 10, 0, 1, 5);
    grid->setRowStretch(11, 1);

    const QWidget *order[] = {m_empresa, m_inicio,  m_fim,     m_fornecedor, m_familia,  m_grupo,
                              m_material, m_categoria, m_moeda, m_compras,    m_quebra,   m_suprimir};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget *>(order[i - 1]), const_cast<QWidget *>(order[i]));

    const std::pair<TNumEdit *, void (TF_RAnaliticoCompra::*)(QObject *)> exits[] = {
        {m_fornecedor, &TF_RAnaliticoCompra::Edit_FornecedorExit}, {m_familia, &TF_RAnaliticoCompra::Edit_FamiliaExit},
        {m_grupo, &TF_RAnaliticoCompra::Edit_GrupoExit},           {m_material, &TF_RAnaliticoCompra::Edit_MaterialExit},
        {m_categoria, &TF_RAnaliticoCompra::Edit_CategoriaExit},   {m_moeda, &TF_RAnaliticoCompra::edtMoedaExit},
    };
    for (const auto &[edit, handler] : exits)
        edit->OnExit = [this, onExit = handler](QObject *sender) { (this->*onExit)(sender); };

    const std::pair<QToolButton *, void (TF_RAnaliticoCompra::*)(QObject *)> clicks[] = {
        {m_bFornecedor, &TF_RAnaliticoCompra::b_fornecedorClick}, {m_bFamilia, &TF_RAnaliticoCompra::b_familiaClick},
        {m_bGrupo, &TF_RAnaliticoCompra::b_grupoClick},           {m_bMaterial, &TF_RAnaliticoCompra::b_materialClick},
        {m_bCategoria, &TF_RAnaliticoCompra::b_objeto_custoClick}, {m_bMoeda, &TF_RAnaliticoCompra::btnMoedaClick},
    };
    for (const auto &[button, handler] : clicks)
        connect(button, &QToolButton::clicked, this,
                ui::ModuleApplication::guard(this, [this, button = button, handler = handler](auto &&...) {
                    (this->*handler)(button);
                }));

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

void TF_RAnaliticoCompra::setEmpresaSelecionada(double codigo)
{
    m_empresaKey = codigo;
    m_empresa->setCurrentIndex(m_empresa->findData(codigo));
}

void TF_RAnaliticoCompra::FormShow(QObject *sender)
{
    TF_Print_Form5::FormShow(sender);
    m_empresas->close();
    m_empresas->open();
    m_empresa->clear();
    for (m_empresas->first(); !m_empresas->eof(); m_empresas->next())
        m_empresa->addItem(m_empresas->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                           m_empresas->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    setEmpresaSelecionada(EmpresaAtual());
    m_inicio->setDate(QDate::currentDate());
    m_fim->setDate(QDate::currentDate());
}

void TF_RAnaliticoCompra::B_VisualizaClick(QObject *sender)
{
    TF_Print_Form5::B_VisualizaClick(sender);
    gerar_relatorio(Destino::Tela);
}

void TF_RAnaliticoCompra::B_ImprimeClick(QObject *sender)
{
    TF_Print_Form5::B_ImprimeClick(sender);
    gerar_relatorio(Destino::Impressora);
}

void TF_RAnaliticoCompra::mensagem(const QString &text, int icon, const QString &caption)
{
    if (m_mensagens)
        m_mensagens(text);
    else
        ui::messageBox(this, text, ui::MessageIcon(icon), caption);
}

void TF_RAnaliticoCompra::voltarFoco(QWidget *field)
{
    if (field->isEnabled() && field->isVisible())
        field->setFocus();
}

void TF_RAnaliticoCompra::checarCodigo(TNumEdit *edit, QLabel *nameLabel, const QString &table, const QString &field,
                                       const QString &keyColumn, const QString &extraCondition,
                                       const QString &notFound, const QString &allText)
{
    const auto reset = cursorPadrao();
    if (vazio(edit)) {
        nameLabel->setText(allText);
        return;
    }
    const std::optional<qint64> key = codigo(edit);
    const QVariant name = key ? BuscaValor(table, field, keyColumn, extraCondition, *key) : QVariant();
    if (name.isValid()) {
        nameLabel->setText(name.toString());
        return;
    }
    mensagem(notFound, int(ui::MessageIcon::Error), windowTitle());
    nameLabel->setText(allText);
    voltarFoco(edit);
}

void TF_RAnaliticoCompra::Edit_FornecedorExit(QObject *)
{
    checarCodigo(m_fornecedor, m_lFornecedor, QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                 QStringLiteral("Codigo_Fornecedor"), QString(),
                 QStringLiteral("O Fornecedor informado não foi encontrado!"), kTodos);
}

void TF_RAnaliticoCompra::Edit_FamiliaExit(QObject *)
{
    const auto reset = cursorPadrao();
    auto habilitarGrupo = [this](bool on) {
        m_grupo->setEnabled(on);
        m_bGrupo->setEnabled(on);
    };
    if (vazio(m_familia)) {
        m_lFamilia->setText(kTodos);
        habilitarGrupo(false);
        return;
    }
    const std::optional<qint64> key = codigo(m_familia);
    const QVariant name = key ? BuscaValor(QStringLiteral("KORVA_MAT.Familia"), QStringLiteral("Nome"),
                                           QStringLiteral("Codigo_Familia"), QString(), *key)
                              : QVariant();
    if (name.isValid()) {
        m_lFamilia->setText(name.toString());
        habilitarGrupo(true);
        m_grupo->setFocus();
        return;
    }
    mensagem(QStringLiteral("A Familia informada não foi encontrada!"), int(ui::MessageIcon::Error), windowTitle());
    m_grupo->clear();
    Edit_GrupoExit(nullptr);
    habilitarGrupo(false);
    m_lFamilia->setText(kTodos);
    voltarFoco(m_familia);
}

void TF_RAnaliticoCompra::Edit_GrupoExit(QObject *)
{
    const QString f = numero(m_familia);
    checarCodigo(m_grupo, m_lGrupo, QStringLiteral("KORVA_MAT.Grupo"), QStringLiteral("Nome"),
                 QStringLiteral("Codigo_Grupo"),
                 QStringLiteral("codigo_familia = decode(") + f + QStringLiteral(", 0, codigo_familia, ") + f +
                     QStringLiteral(")"),
                 QStringLiteral("O Grupo informado não foi encontrado!"), kTodos);
}

void TF_RAnaliticoCompra::Edit_MaterialExit(QObject *)
{
    const QString f = numero(m_familia);
    const QString g = numero(m_grupo);
    checarCodigo(m_material, m_lMaterial, QStringLiteral("KORVA_MAT.Material"), QStringLiteral("Nome"),
                 QStringLiteral("Codigo_Material"),
                 QStringLiteral(" codigo_grupo = decode(") + g + QStringLiteral(",0,codigo_grupo,") + g +
                     QStringLiteral(") and ") + QStringLiteral(" codigo_familia = decode(") + f +
                     QStringLiteral(",0,codigo_familia,") + f + QStringLiteral(")"),
                 QStringLiteral("O Material informado não foi encontrado!"), kTodos);
}

void TF_RAnaliticoCompra::Edit_CategoriaExit(QObject *)
{
    const auto reset = cursorPadrao();
    if (vazio(m_categoria)) {
        m_lCategoria->setText(kTodos);
        return;
    }
    const std::optional<qint64> key = codigo(m_categoria);
    QVariant flag, descricao;
    if (key) {
        flag = BuscaValor(QStringLiteral("KORVA_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("UTILIZA_PERMISSAO_USUARIO"),
                          QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QString(), *key);
        descricao = BuscaValor(QStringLiteral("Korva_Mat.Categoria_Nota_Entrada"), QStringLiteral("Descricao"),
                               QStringLiteral("sequencial_categoria_entrada "), QString(), *key);
    }
    if (!descricao.isValid()) {
        mensagem(QStringLiteral("A Categoria informada não foi encontrada!"), int(ui::MessageIcon::Error), windowTitle());
        m_lCategoria->setText(kTodos);
        voltarFoco(m_categoria);
        return;
    }
    if (flag.toString() == QLatin1String("1")) {
        korva::db::Query permissao;
        permissao.setSql({QStringLiteral("select sequencial_categoria_entrada from korva_mat.categoria_entrada_usuario "),
                          QStringLiteral(" where sequencial_categoria_entrada = :sequencial_categoria_entrada and usuario = USER ")});
        permissao.paramByName(QStringLiteral("sequencial_categoria_entrada")).setFloat(m_categoria->Value());
        permissao.open();
        if (permissao.isEmpty()) {
            mensagem(QStringLiteral("Usuário sem permissão para visualizar Entradas efetuadas na categoria selecionada!"),
                     int(ui::MessageIcon::Information), windowTitle());
            voltarFoco(m_categoria);
            return;
        }
    }
    m_lCategoria->setText(descricao.toString());
}

void TF_RAnaliticoCompra::edtMoedaExit(QObject *)
{
    const auto reset = cursorPadrao();
    if (vazio(m_moeda)) {
        m_lMoeda->setText(kTodas);
        return;
    }
    const std::optional<qint64> key = codigo(m_moeda);
    const QVariant descricao = key ? BuscaValor(QStringLiteral("KORVA_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                                                QStringLiteral("CODIGO_INDICE"), QString(), *key)
                                   : QVariant();
    if (descricao.isValid()) {
        m_lMoeda->setText(descricao.toString());
        return;
    }
    mensagem(QStringLiteral("O Indice informado não foi encontrado!"), int(ui::MessageIcon::Error), QString());
    m_lMoeda->setText(kTodas);
    voltarFoco(m_moeda);
}

void TF_RAnaliticoCompra::pesquisar(TNumEdit *edit, const QStringList &lines,
                                    const std::function<void(korva::db::Query &)> &bind,
                                    void (TF_RAnaliticoCompra::*exit)(QObject *), QObject *sender)
{
    edit->setFocus();
    F_PesquisaGlobal->Query().setSql(lines);
    if (bind)
        bind(F_PesquisaGlobal->Query());
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant chosen = F_PesquisaGlobal->Open();
    if (chosen.isNull())
        return;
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
        [this](korva::db::Query &q) { q.paramByName(QStringLiteral("Familia")).setFloat(std::trunc(m_familia->Value())); },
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
    m_moeda->setFocus();
    const QVariant chosen = F_PesquisaGlobal5->Open(sql::pesquisaMoeda(), 1, 2, 3, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    m_moeda->setText(chosen.toString());
    edtMoedaExit(sender);
}

QString TF_RAnaliticoCompra::listar_contas()
{
    if (!m_relatorio->isActive())
        m_relatorio->open();
    const qint64 nota = m_relatorio->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger();
    if (lembrarContas)
        return contasLembradas(nota);
    m_contas->close();
    m_contas->paramByName(QStringLiteral("EMPRESA")).setFloat(EmpresaAtual());
    m_contas->paramByName(QStringLiteral("SQ_NOTA")).setFloat(double(nota));
    m_contas->open();
    ++m_consultasContas;
    QStringList contas;
    for (m_contas->first(); !m_contas->eof(); m_contas->next())
        contas << m_contas->fieldByName(QStringLiteral("CONTAS")).asString();
    return contas.join(QStringLiteral(", "));
}

QString TF_RAnaliticoCompra::contasLembradas(qint64 nota)
{
    if (const auto known = m_contasNota.constFind(nota); known != m_contasNota.constEnd())
        return *known;
    if (!m_empresaAtual)
        m_empresaAtual = EmpresaAtual();

    // Only rows already read count: the report query is never made to read ahead for this.
    const int chave = m_relatorio->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).index();
    const qsizetype held = m_relatorio->heldRowCount();
    const int porConsulta = std::clamp(notasPorConsulta, 1, kNotasPorConsulta);
    QList<qint64> notas{nota};
    QSet<qint64> escolhidas{nota};
    qsizetype row = std::max(m_relatorio->recNo() + 1, m_contasVistasAte);
    for (; row < held && notas.size() < porConsulta; ++row) {
        const qint64 outra = m_relatorio->heldValue(row, chave).toLongLong();
        if (!m_contasNota.contains(outra) && !escolhidas.contains(outra)) {
            notas << outra;
            escolhidas.insert(outra);
        }
    }
    m_contasVistasAte = std::max(m_contasVistasAte, row);

    // One text for every chunk, so the statement stays prepared: the list is padded with the
    // first key, which the IN list takes once.
    if (m_contasNotas->paramCount() != porConsulta + 1)
        m_contasNotas->setSql(sql::contasRelatorioNotas(porConsulta));
    m_contasNotas->close();
    for (int i = 0; i < porConsulta; ++i)
        m_contasNotas->param(i).setInteger(i < notas.size() ? notas[i] : nota);
    m_contasNotas->paramByName(QStringLiteral("EMPRESA")).setFloat(*m_empresaAtual);
    m_contasNotas->open();
    ++m_consultasContas;
    QHash<qint64, QStringList> contas;
    const korva::db::Field deNota = m_contasNotas->fieldByName(QStringLiteral("SQ_NOTA_ENTRADA"));
    const korva::db::Field conta = m_contasNotas->fieldByName(QStringLiteral("CONTAS"));
    for (m_contasNotas->first(); !m_contasNotas->eof(); m_contasNotas->next())
        contas[deNota.asInteger()] << conta.asString();
    m_contasNotas->close();
    for (const qint64 n : std::as_const(notas))
        m_contasNota.insert(n, contas.value(n).join(QStringLiteral(", ")));
    return m_contasNota.value(nota);
}

void TF_RAnaliticoCompra::prepararMoedas()
{
    m_cifras->close();
    m_cifras->open();
    auto cifra = [this](const char *field) {
        return m_cifras->isEmpty() ? QString() : m_cifras->fieldByName(QString::fromUtf8(field)).asString();
    };
    const QString nacional = cifra("CIFRA_NACIONAL");
    const QString estrangeira1 = cifra("CIFRA_ESTRANGEIRA1");
    const QString estrangeira2 = cifra("CIFRA_ESTRANGEIRA2");
    const bool visivel[] = {true, !estrangeira1.isEmpty(), !estrangeira2.isEmpty()};
    const QString simbolos[] = {nacional, estrangeira1, estrangeira2};
    const int quebra = m_quebra->itemIndex();
    for (int q = 0; q < 4; ++q) {
        korva::reporting::Report &report = m_layouts->layout(q);
        const AnaliticoLayouts::Moedas &m = AnaliticoLayouts::moedas(q);
        for (const QStringList *names : {&m.footerCaptions, &m.footerTotals, &m.summaryCaptions, &m.summaryTotals})
            for (int i = 1; i < int(names->size()); ++i)
                report.findElement((*names)[i])->visible = visivel[i];
        report.findElement(m.rules[0])->visible = !visivel[1] && !visivel[2];
        report.findElement(m.rules[1])->visible = visivel[1] && !visivel[2];
        report.findElement(m.rules[2])->visible = visivel[2];
        if (q != quebra)
            continue;
        for (const QStringList *names : {&m.footerCaptions, &m.summaryCaptions})
            for (int i = 0; i < int(names->size()); ++i)
                report.find<korva::reporting::Label>((*names)[i])->text = simbolos[i];
    }
}

void TF_RAnaliticoCompra::preencherCabecalho(int quebra)
{
    korva::reporting::Report &report = m_layouts->layout(quebra);
    const AnaliticoLayouts::Cabecalho &c = AnaliticoLayouts::cabecalho(quebra);
    const std::pair<const QString &, QString> values[] = {
        {c.empresa, m_empresa->currentIndex() >= 0 ? m_empresa->currentText() : QString()},
        {c.periodo, m_inicio->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                        m_fim->date().toString(QStringLiteral("dd/MM/yyyy"))},
        {c.fornecedor, m_lFornecedor->text()},
        {c.familia, m_lFamilia->text()},
        {c.grupo, m_lGrupo->text()},
        {c.material, m_lMaterial->text()},
        {c.categoria, m_lCategoria->text()},
    };
    for (const auto &[name, text] : values)
        report.find<korva::reporting::Label>(name)->text = text;
}

bool TF_RAnaliticoCompra::gerar_relatorio(Destino destino, const QString &arquivo)
{
    if (m_fim->date() < m_inicio->date()) {
        mensagem(QStringLiteral("Data inicial não pode ser maior que a final!"), int(ui::MessageIcon::Warning), windowTitle());
        return false;
    }
    const int quebra = m_quebra->itemIndex() >= 0 && m_quebra->itemIndex() <= 3 ? m_quebra->itemIndex()
                                                                                 : int(AnaliticoLayouts::Nenhum);
    // The ordered text runs once: its rows answer both whether there are any and what prints.
    m_relatorio->setSql(m_qsql);
    m_relatorio->addLine(sql::ordenacao(quebra));
    auto &q = *m_relatorio;
    q.paramByName(QStringLiteral("codigo_empresa")).setFloat(m_empresaKey);
    q.paramByName(QStringLiteral("dt_inicial")).setDate(QDateTime(m_inicio->date(), QTime(0, 0)));
    q.paramByName(QStringLiteral("dt_final")).setDate(QDateTime(m_fim->date(), QTime(0, 0)));
    q.paramByName(QStringLiteral("codigo_fornecedor")).setFloat(m_fornecedor->Value());
    q.paramByName(QStringLiteral("material")).setFloat(m_material->Value());
    q.paramByName(QStringLiteral("familia")).setFloat(m_familia->Value());
    q.paramByName(QStringLiteral("grupo")).setFloat(m_grupo->Value());
    q.paramByName(QStringLiteral("sequencial_categoria_entrada")).setFloat(m_categoria->Value());
    q.paramByName(QStringLiteral("codigo_indice")).setFloat(m_moeda->Value());
    q.paramByName(QStringLiteral("aplicacao_direta")).setInteger(m_compras->itemIndex());
    q.open();
    if (q.isEmpty()) {
        mensagem(QStringLiteral("Não há dados!"), int(ui::MessageIcon::Information), windowTitle());
        return false;
    }
    m_contasNota.clear();
    m_contasVistasAte = 0;
    m_empresaAtual.reset();
    m_consultasContas = 0;

    prepararMoedas();
    const int compras = m_compras->itemIndex();
    const QString tipo = compras == 0   ? QStringLiteral("Estoque")
                         : compras == 1 ? QStringLiteral("Aplicação Direta")
                                        : QStringLiteral("Estoque e Aplicação Direta");
    for (int l = 0; l < 4; ++l)
        m_layouts->layout(l).find<korva::reporting::Label>(AnaliticoLayouts::cabecalho(l).compras)->text = tipo;
    preencherCabecalho(quebra);
    m_layouts->suprimir_repetidos(quebra, m_suprimir->isChecked());

    korva::reporting::Report &report = m_layouts->layout(quebra);
    switch (destino) {
    case Destino::Tela:
        report.deviceType = QStringLiteral("Screen");
        Preview(this, report);
        return true;
    case Destino::Impressora:
        report.deviceType = QStringLiteral("Printer");
        report.showPrintDialog = true;
        return report.print();
    case Destino::ArquivoPdf:
        report.deviceType = QStringLiteral("PDFFile");
        report.textFileName = arquivo;
        report.showPrintDialog = false;
        return report.print();
    }
    return false;
}
