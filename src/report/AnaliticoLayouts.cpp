/*
 * Builds four landscape A4 report layouts that list the items of entry notes, with totals per
 * currency. Static tables give each layout its columns, element names and titles, indexed by the
 * same `quebra`; build turns them into a Report, and the constructor does this for all four and
 * hooks up their logo handler. While a report prints, its callbacks fetch the logo and the account
 * texts through m_callbacks and, in the grouped layouts, hide foreign-currency totals that are not
 * above zero. colunas, titulo and camposNota read the same tables, so what they give matches the
 * printed layout.
 */
#include "report/AnaliticoLayouts.h"

#include "platform/reporting/DataText.h"
#include "platform/reporting/Group.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Line.h"
#include "platform/reporting/Memo.h"
#include "platform/reporting/Picture.h"
#include "platform/reporting/Placing.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"

#include <map>

namespace korva::report {

using namespace reporting;

namespace {

constexpr double kRow = 3.4;      // one detail line at size 7
constexpr double kTotalRow = 3.5; // one row of a totals block
constexpr double kPadding = 0.4;
const QString kTotal = QStringLiteral("#,0.00;(#,0.00)");

// This order is also that of the maps keyed by Col, and so of the names from camposNota. The
// printed order comes from each layout's `columns` instead: the general layout puts Emissao before
// Entrada, the others Entrada first.
enum Col {
    Mod,
    Esp,
    Serie,
    Nota,
    Forn,
    Entrada,
    Emissao,
    Usuario,
    Conta,
    Cfop,
    Codigo,
    Descricao,
    Qtde,
    Und,
    Cifra,
    TotalItem,
    Ipi,
    IcmsSt,
    Frete,
    DespAc,
    Desconto,
    Total
};

using Tipo = AnaliticoLayouts::Coluna::Tipo;

// How one column looks in whatever layout uses it. The texts are UTF-8 literals, read with
// fromUtf8; an empty `field` stands for a column that no dataset field feeds, as Conta, whose text
// comes from a callback.
struct ColunaImpressa {
    const char *title;
    const char *field;
    const char *format;
    Qt::Alignment alignment;
    double width; // relative; a layout's columns share the printable width in these proportions
    bool whole;   // amounts, quantities, codes and dates: never cut, whatever their size
    Tipo tipo;    // what a table of the report's figures makes of it
};

// Each Col needs a row here: the look-ups use at(), which throws std::out_of_range for a column
// without one.
const std::map<Col, ColunaImpressa> &colunasImpressas()
{
    static const std::map<Col, ColunaImpressa> table = {
        {Mod, {"Mod.", "MODELO_DOCUMENTO", "", Qt::AlignRight, 7, true, Tipo::Codigo}},
        {Esp, {"Esp.", "ESPECIE", "", Qt::AlignRight, 7, true, Tipo::Texto}},
        {Serie, {"Série", "SERIE", "", Qt::AlignRight, 7, true, Tipo::Texto}},
        {Nota, {"N°. Nota", "NUMERO_NOTA", "", Qt::AlignRight, 12, true, Tipo::Codigo}},
        {Forn, {"Fornecedor", "RAZAO_SOCIAL", "", Qt::AlignLeft, 28, false, Tipo::Texto}},
        {Entrada, {"Entrada", "DATA_ENTRADA", "dd/mm/yyyy", Qt::AlignRight, 15, true, Tipo::Data}},
        {Emissao, {"Emissão", "DATA_EMISSAO", "dd/mm/yyyy", Qt::AlignRight, 15, true, Tipo::Data}},
        {Usuario, {"Usuário", "USUARIO_NOTA", "", Qt::AlignRight, 13, false, Tipo::Texto}},
        {Conta, {"Conta", "", "", Qt::AlignLeft, 22, false, Tipo::Contas}},
        {Cfop, {"CFOP", "CFOP", "", Qt::AlignRight, 8, true, Tipo::Codigo}},
        {Codigo, {"Código", "CODIGO_MATERIAL", "", Qt::AlignRight, 9, true, Tipo::Codigo}},
        {Descricao, {"Descrição Material", "MATERIAL", "", Qt::AlignLeft, 27, false, Tipo::Texto}},
        {Qtde, {"Qtde", "QUANTIDADE", "#,0.000;-#,0.000", Qt::AlignRight, 13, true, Tipo::Quantidade}},
        {Und, {"Und", "UNIDADE_ENTRADA", "", Qt::AlignLeft, 7, true, Tipo::Texto}},
        {Cifra, {"", "CIFRA", "", Qt::AlignRight, 8, true, Tipo::Cifra}},
        {TotalItem, {"Total Item", "VALOR_MERCADORIA", "#,0.00;-#,0.00", Qt::AlignRight, 15, true, Tipo::Valor}},
        {Ipi, {"IPI", "VALOR_IPI", "#,0.00;-#,0.00", Qt::AlignRight, 12, true, Tipo::Valor}},
        {IcmsSt, {"ICMS ST", "VALOR_ICMS_ST", "#,0.00;-#,0.00", Qt::AlignRight, 12, true, Tipo::Valor}},
        {Frete, {"Frete", "VALOR_FRETE", "#,0.00;-#,0.00", Qt::AlignRight, 12, true, Tipo::Valor}},
        {DespAc, {"Desp. Ac.", "DESPESAS_ACESSORIAS", "#,0.00;-#,0.00", Qt::AlignRight, 12, true, Tipo::Valor}},
        {Desconto, {"Desconto", "DESCONTO", "#,0.00;-#,0.00", Qt::AlignRight, 13, true, Tipo::Valor}},
        {Total, {"Total", "TOTAL", "#,0.00;-#,0.00", Qt::AlignRight, 16, true, Tipo::Valor}},
    };
    return table;
}

// What sets one layout apart from the others.
struct Definicao {
    const char *name;
    const char *title;
    // Left to right as printed. Cifra, Total and the charge columns Ipi to Desconto have to be
    // among them, because the totals blocks take their positions from pos.at().
    std::vector<Col> columns;
    // Data texts whose component names are fixed (the repeated-value switch finds them).
    std::map<Col, const char *> names;
    const char *memo;
    double contaSize;
    bool contaStretch;
    // Alignment of the CFOP values in the detail line, in place of the one in colunasImpressas;
    // the column's title keeps the latter.
    Qt::Alignment cfop;
};

// Indexed by `quebra`, as are the tables in moedas, cabecalho and colunas, so the order of the
// four entries has to agree in all of them. An index outside 0 to 3 throws from at(); a negative
// one does too, as size_t turns it into a huge number.
const std::array<Definicao, 4> &definicoes()
{
    static const std::array<Definicao, 4> table = {{
        {"ppRel_Fornecedor",
         "Relatório Analítico de Entradas (Fornecedor)",
         {Mod,  Esp, Serie, Nota,      Entrada, Emissao, Usuario, Conta,  Cfop,     Codigo, Descricao,
          Qtde, Und, Cifra, TotalItem, Ipi,     IcmsSt,  Frete,   DespAc, Desconto, Total},
         {{Mod, "ppDBText23"},
          {Esp, "ppDBText29"},
          {Serie, "ppDBText30"},
          {Nota, "ppDBText31"},
          {Entrada, "ppDBText24"},
          {Emissao, "ppDBTextEmissaoForn"},
          {Usuario, "ppDBTextUsuarioForn"}},
         "ppMemoContaForn",
         7,
         false,
         Qt::AlignRight},
        {"ppRel_Material",
         "Relatório Analítico de Entradas (Material)",
         {Mod,  Esp, Serie, Nota,      Entrada, Emissao, Usuario, Conta,  Cfop,     Forn,
          Qtde, Und, Cifra, TotalItem, Ipi,     IcmsSt,  Frete,   DespAc, Desconto, Total},
         {{Mod, "ppDBText32"},
          {Esp, "ppDBText40"},
          {Serie, "ppDBText41"},
          {Nota, "ppDBText42"},
          {Entrada, "ppDBText35"},
          {Forn, "ppDBText36"},
          {Emissao, "ppDBTextEmissaoMat"},
          {Usuario, "ppDBTextUsuarioMat"}},
         "ppMemoContaMat",
         6,
         true,
         Qt::AlignLeft},
        {"ppRel_FamiliaGrupo",
         "Relatório Analítico de Entradas (Família/Grupo)",
         {Mod,       Esp,  Serie, Nota,  Forn,      Entrada, Emissao, Usuario, Conta,  Cfop,     Codigo,
          Descricao, Qtde, Und,   Cifra, TotalItem, Ipi,     IcmsSt,  Frete,   DespAc, Desconto, Total},
         {{Mod, "ppDBText45"},
          {Esp, "ppDBText51"},
          {Serie, "ppDBText52"},
          {Nota, "ppDBText53"},
          {Forn, "ppDBText47"},
          {Entrada, "ppDBText46"},
          {Usuario, "ppDBTextUsuarioFam"},
          {Emissao, "ppDBTextEmissaoFam"}},
         "ppMemoContaFam",
         6,
         true,
         Qt::AlignLeft},
        {"ppRel_Principal",
         "Relatório Analítico de Entradas (Geral)",
         {Mod,       Esp,  Serie, Nota,  Forn,      Emissao, Entrada, Usuario, Conta,  Cfop,     Codigo,
          Descricao, Qtde, Und,   Cifra, TotalItem, Ipi,     IcmsSt,  Frete,   DespAc, Desconto, Total},
         {{Mod, "ppDBText1"},
          {Esp, "ppDBText7"},
          {Serie, "ppDBText8"},
          {Nota, "ppDBText9"},
          {Forn, "ppDBText10"},
          {Entrada, "ppDBText2"},
          {Emissao, "ppDBTextEmissao"},
          {Usuario, "ppDBTextUsuario"}},
         "ppMemoContaGeral",
         7,
         true,
         Qt::AlignRight},
    }};
    return table;
}

// The x and width of each of a layout's columns across the printable width.
std::map<Col, std::pair<double, double>> posicoes(const std::vector<Col> &columns, double width)
{
    // The weights mean something only against their sum. In the first layout they add up to 262,
    // so Conta with 22 gets 22/262, about 8.4 percent, of the printable width; dropping a column
    // widens all the others.
    double total = 0;
    for (Col c : columns)
        total += colunasImpressas().at(c).width;
    std::map<Col, std::pair<double, double>> result;
    double x = 0;
    for (Col c : columns) {
        const double w = colunasImpressas().at(c).width * width / total;
        result[c] = {x, w};
        x += w;
    }
    return result;
}

} // namespace

// The result refers to a static table and stays valid for the rest of the run; build relies on
// this when its band callbacks keep the reference.
const AnaliticoLayouts::Currencies &AnaliticoLayouts::moedas(int quebra)
{
    // Each list runs national, foreign 1, foreign 2, the row order of the totals blocks. The last
    // layout has empty footer lists because it has no group with totals, and build reads those
    // lists only when there is one.
    static const std::array<Currencies, 4> table = {{
        {{"lblCifraNacionalForn", "lblCifraEstrangeira1Forn", "lblCifraEstrangeira2Forn"},
         {"calcCifraNacionalForn", "calcCifraEstrangeira1Forn", "calcCifraEstrangeira2Forn"},
         {"lblCifraNacionalForn1", "lblCifraEstrangeira1Forn1", "lblCifraEstrangeira2Forn1"},
         {"calcCifraNacionalForn1", "calcCifraEstrangeira1Forn1", "calcCifraEstrangeira2Forn1"},
         {"ppLine46", "ppLine47", "ppLine38"}},
        {{"lblCifraNacionalMat", "lblCifraEstrangeira1Mat", "lblCifraEstrangeira2Mat"},
         {"calcCifraNacionalMat", "calcCifraEstrangeira1Mat", "calcCifraEstrangeira2Mat"},
         {"lblCifraNacionalMat1", "lblCifraEstrangeira1Mat1", "lblCifraEstrangeira2Mat1"},
         {"calcCifraNacionalMat1", "calcCifraEstrangeira1Mat1", "calcCifraEstrangeira2Mat1"},
         {"ppLine48", "ppLine49", "ppLine40"}},
        {{"lblCifraNacionalFam", "lblCifraEstrangeira1Fam", "lblCifraEstrangeira2Fam"},
         {"calcCifraNacionalFam", "calcCifraEstrangeira1Fam", "calcCifraEstrangeira2Fam"},
         {"lblCifraNacionalFam1", "lblCifraEstrangeira1Fam1", "lblCifraEstrangeira2Fam1"},
         {"calcCifraNacionalFam1", "calcCifraEstrangeira1Fam1", "calcCifraEstrangeira2Fam1"},
         {"ppLine50", "ppLine51", "ppLine42"}},
        {{},
         {},
         {"lblCifraNacional", "lblCifraEstrangeira1", "lblCifraEstrangeira2"},
         {"clcMoedaNacional", "calcCifraEstrangeira1", "calcCifraEstrangeira2"},
         {"ppLine11", "ppLine44", "ppLine45"}},
    }};
    return table.at(size_t(quebra));
}

const AnaliticoLayouts::Header &AnaliticoLayouts::cabecalho(int quebra)
{
    static const std::array<Header, 4> table = {{
        {"ppLEmpresa_Fornecedor", "ppLPeriodo_Fornecedor", "ppLFornecedor_Fornecedor", "ppLFamilia_Fornecedor",
         "ppLGrupo_Fornecedor", "ppLMaterial_Fornecedor", "ppLCategoria_Fornecedor", "ppLabelCompras2", "ppImage4",
         "ppLabel31"},
        {"ppLEmpresa_Material", "ppLPeriodo_Material", "ppLFornecedor_Material", "ppLFamilia_Material",
         "ppLGrupo_Material", "ppLMaterial_Material", "ppLCategoria_Material", "ppLabelCompras3", "ppImage5",
         "ppLabel45"},
        {"ppLEmpresa_FamiliaGrupo", "ppLPeriodo_FamiliaGrupo", "ppLFornecedor_FamiliaGrupo", "ppLFamilia_FamiliaGrupo",
         "ppLGrupo_FamiliaGrupo", "ppLMaterial_FamiliaGrupo", "ppLCategoria_FamiliaGrupo", "ppLabelCompras4",
         "ppImage6", "ppLabel50"},
        {"ppLabel_Empresa", "ppLabel_Periodo", "ppLabel_Fornecedor", "ppLabel_Familia", "ppLabel_Grupo",
         "ppLabel_Material", "ppLabel_Categoria", "ppLabelCompras1", "ppImage1", "ppLabel1"},
    }};
    return table.at(size_t(quebra));
}

QList<AnaliticoLayouts::Coluna> AnaliticoLayouts::colunas(int quebra)
{
    // Fields that a layout prints in its group headers; a flat table of the figures has no such
    // headers, so they become its leading columns.
    static const std::array<QList<Coluna>, 4> grupos = {{
        {{QStringLiteral("Fornecedor"), QStringLiteral("RAZAO_SOCIAL"), Tipo::Texto}},
        {{QStringLiteral("Material"), QStringLiteral("MATERIAL"), Tipo::Texto}},
        {{QStringLiteral("Família"), QStringLiteral("FAMILIA"), Tipo::Texto},
         {QStringLiteral("Grupo"), QStringLiteral("GRUPO"), Tipo::Texto}},
        {},
    }};
    // The list is a copy, so appending leaves the static one as it was. The family/group layout
    // yields its 2 group fields and 22 printed columns, 24 in all.
    QList<Coluna> list = grupos.at(size_t(quebra));
    for (Col c : definicoes().at(size_t(quebra)).columns) {
        const ColunaImpressa &coluna = colunasImpressas().at(c);
        list.append({coluna.tipo == Tipo::Cifra ? QStringLiteral("Moeda") : QString::fromUtf8(coluna.title),
                     QString::fromUtf8(coluna.field), coluna.tipo});
    }
    return list;
}

QString AnaliticoLayouts::titulo(int quebra) { return QString::fromUtf8(definicoes().at(size_t(quebra)).title); }

// The names sit in a map keyed by Col, so they come in enum order: for the material layout Forn's
// "ppDBText36" is fifth, after Nota, though it prints after Cfop.
QStringList AnaliticoLayouts::camposNota(int quebra)
{
    QStringList names;
    for (const auto &[column, name] : definicoes().at(size_t(quebra)).names)
        names << QString::fromUtf8(name);
    return names;
}

// The reports get the address of m_dataset and their handlers keep `this`, so the object has to
// stay at the address it was built at.
AnaliticoLayouts::AnaliticoLayouts(db::Query &relatorio, Callbacks callbacks)
    : m_dataset(relatorio), m_callbacks(std::move(callbacks))
{
    for (int q = 0; q < 4; ++q)
        m_layouts[size_t(q)] = build(q);
    ppRel_Principal().beforePrint = [this](Report &r) { ppRel_PrincipalBeforePrint(r); };
    for (int q : {Fornecedor, Material, FamiliaGrupo})
        layout(q).beforePrint = [this](Report &r) { ppRel_FornecedorBeforePrint(r); };
}

AnaliticoLayouts::~AnaliticoLayouts() = default;

// Works because build makes a DataText for each name in `names`. A column named there must also be
// among the layout's `columns`, and cannot be Conta, or find has no DataText to return for it.
void AnaliticoLayouts::suprimir_repetidos(int quebra, bool suprimir)
{
    for (const QString &name : camposNota(quebra))
        layout(quebra).find<DataText>(name)->suppressRepeated = suprimir;
}

void AnaliticoLayouts::ppRel_PrincipalBeforePrint(Report &report) { ppRel_FornecedorBeforePrint(report); }

void AnaliticoLayouts::ppRel_FornecedorBeforePrint(Report &report)
{
    for (int q = 0; q < 4; ++q) {
        if (&layout(q) != &report)
            continue;
        auto *image = report.find<Picture>(cabecalho(q).logo);
        const std::optional<QImage> logo = m_callbacks.logotipo ? m_callbacks.logotipo() : std::nullopt;
        // Assigned even without a logo, so that one set for an earlier printing does not stay on
        // the page.
        image->image = logo.value_or(QImage());
    }
}

// Hides a foreign currency's caption and amount when its total is zero or less. Index 0, the
// national currency, is left alone: with totals 1500, 0 and 20 just the middle row goes. The last
// row does not move up, since build fixed the row positions.
void AnaliticoLayouts::ocultarEstrangeiras(Report &report, const PrintContext &context, const QStringList &captions,
                                           const QStringList &totals)
{
    for (int i = 1; i <= 2; ++i) {
        const bool positive = context.value(*report.find<Sum>(totals[i])) > 0;
        // Written each time, true as well as false, because the same footer elements serve the
        // next group too, which may have an amount where this one has none.
        report.findElement(captions[i])->visible = positive;
        report.findElement(totals[i])->visible = positive;
    }
}

// Puts the bands together in an order the code depends on: the groups come before the detail band,
// whose note fields point to `reset`, and before the totals, which need `totalGroup`. The caller
// owns the report returned.
std::unique_ptr<Report> AnaliticoLayouts::build(int quebra)
{
    const Definicao &def = definicoes().at(size_t(quebra));
    const Header &cab = cabecalho(quebra);
    const Currencies &moe = moedas(quebra);
    auto report = std::make_unique<Report>(QString::fromUtf8(def.name));
    report->pageSetup = PageSetup::a4Landscape();
    report->setDataset(&m_dataset);
    const double width = report->pageSetup.printable().width();
    const auto pos = posicoes(def.columns, width);
    // Cells keep a little room on both sides, so that neighbouring texts never touch.
    auto column = [&](Col c, double y, double height) {
        return QRectF(pos.at(c).first + kPadding, y, pos.at(c).second - 2 * kPadding, height);
    };

    // Page header.
    Band &header = report->pageHeader;
    auto &logo = header.add<Picture>(cab.logo);
    logo.geometry = QRectF(0, 0, 32, 14);
    addLabel(header, cab.titulo, QString::fromUtf8(def.title), QRectF(60, 1, width - 60, 8), reportFont(16, true),
             Qt::AlignRight);
    addRule(header, QStringLiteral("ppLineTopo"), QRectF(0, 15, width, 0.3));
    const ReportFont caption = reportFont(8, false, true);
    const ReportFont value = reportFont(8);
    // One row of the header: a caption and a value, and a second pair further right unless `right`
    // is null. `leftValue` and `rightValue` are element names, not texts.
    struct Linha {
        double y;
        const char *left;
        QString leftValue;
        const char *right;
        QString rightValue;
    };
    const Linha linhas[] = {
        {16, "Empresa:", cab.empresa, nullptr, {}},
        {20, "Período:", cab.periodo, nullptr, {}},
        {24, "Fornecedor:", cab.fornecedor, "Material:", cab.material},
        {28, "Família:", cab.familia, "Categoria:", cab.categoria},
        {32, "Grupo:", cab.grupo, "Compras:", cab.compras},
    };
    for (const Linha &l : linhas) {
        // The caption's name is derived from that of its value: "ppLEmpresa_Material" gives
        // "ppLEmpresa_MaterialCaption".
        addLabel(header, l.leftValue + QStringLiteral("Caption"), QString::fromUtf8(l.left), QRectF(0, l.y, 18, 4),
                 caption);
        addLabel(header, l.leftValue, QString(), QRectF(19, l.y, 110, 4), value);
        if (l.right) {
            addLabel(header, l.rightValue + QStringLiteral("Caption"), QString::fromUtf8(l.right),
                     QRectF(132, l.y, 17, 4), caption);
            addLabel(header, l.rightValue, QString(), QRectF(150, l.y, 80, 4), value);
        }
    }
    addLabel(header, QStringLiteral("ppLabelPermissao"),
             QStringLiteral("* Listando somente categorias permitidas para o usuário"),
             QRectF(width - 62, 28.5, 62, 3.5), reportFont(7, false, true), Qt::AlignHCenter);
    auto &codigo = addLabel(header, QStringLiteral("ppLabelSUP050"), QStringLiteral("SUP050"),
                            QRectF(width - 22, 32, 22, 4), reportFont(8, true), Qt::AlignHCenter);
    codigo.background = QColor(192, 192, 192);
    addRule(header, QStringLiteral("ppLineTitulosTopo"), QRectF(0, 36.5, width, 0.3));
    for (Col c : def.columns) {
        const ColunaImpressa &col = colunasImpressas().at(c);
        // Titles take their names from the field, as "ppTitulo_CFOP". Conta has no field, so it
        // gets "CONTA" rather than a name that ends in the underscore.
        addLabel(header, QStringLiteral("ppTitulo_") + QString::fromUtf8(col.field[0] ? col.field : "CONTA"),
                 QString::fromUtf8(col.title), column(c, 37, 3), reportFont(6, true), col.alignment);
    }
    addRule(header, QStringLiteral("ppLineTitulosBase"), QRectF(0, 40.5, width, 0.3));
    header.height = 41;

    // Groups, outermost first.
    Group *reset = nullptr;      // the reset group of the note fields
    Group *totalGroup = nullptr; // the group whose footer holds the totals
    // Fills a group header with a caption and the field that names the group. The element names
    // carry the field, as "txtGrupo_MATERIAL", so they differ from one field to another.
    auto headerLine = [&](Group &g, const char *captionText, const char *field, double size) {
        addLabel(g.header, QStringLiteral("lblGrupo_") + QString::fromUtf8(field), QString::fromUtf8(captionText),
                 QRectF(0, 0.5, 16, 4), reportFont(size, true, true));
        auto &t =
            g.header.add<DataText>(QStringLiteral("txtGrupo_") + QString::fromUtf8(field), QString::fromUtf8(field));
        t.geometry = QRectF(17, 0.5, 120, 4);
        t.font = reportFont(size, true);
        g.header.height = 5;
    };
    switch (quebra) {
    case Fornecedor: {
        // The supplier group gets no header or footer content here, just its outline fields. The
        // one inside it breaks on the note number and has both, so the totals of this layout are
        // per note.
        report->addGroup(QStringLiteral("ppGroup14"), QStringLiteral("CODIGO_FORNECEDOR")).outlineFields = {
            QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL")};
        Group &g = report->addGroup(QStringLiteral("ppGroup1"), QStringLiteral("NUMERO_NOTA"));
        headerLine(g, "Fornecedor:", "RAZAO_SOCIAL", 7);
        reset = totalGroup = &g;
        break;
    }
    // There is no break on the note number, so `reset` stays null, and the note fields get a null
    // resetGroup.
    case Material: {
        Group &g = report->addGroup(QStringLiteral("ppGroup2"), QStringLiteral("MATERIAL"));
        headerLine(g, "Material:", "MATERIAL", 8);
        // With the code, as the other layouts' entries: a material without a name still has one.
        g.outlineFields = {QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("MATERIAL")};
        totalGroup = &g;
        break;
    }
    // Three levels with separate tasks: the family carries the header and the totals, the group
    // inside it adds outline fields, and the innermost, on the note number, is the reset group of
    // the note fields.
    case FamiliaGrupo: {
        Group &g = report->addGroup(QStringLiteral("ppGroup13"), QStringLiteral("FAMILIA"));
        g.outlineFields = {QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("FAMILIA")};
        const ReportFont bold = reportFont(8, true);
        addLabel(g.header, QStringLiteral("lblFamilia"), QStringLiteral("Família:"), QRectF(0, 0.5, 13, 4),
                 reportFont(8, true, true));
        struct Campo {
            const char *field;
            QRectF geometry;
            Qt::Alignment alignment;
            bool whole; // the codes
        };
        const Campo campos[] = {
            {"CODIGO_FAMILIA", QRectF(13, 0.5, 10, 4), Qt::AlignRight, true},
            {"FAMILIA", QRectF(25, 0.5, 70, 4), Qt::AlignLeft, false},
            {"CODIGO_GRUPO", QRectF(110, 0.5, 10, 4), Qt::AlignRight, true},
            {"GRUPO", QRectF(122, 0.5, 70, 4), Qt::AlignLeft, false},
        };
        addLabel(g.header, QStringLiteral("lblGrupo"), QStringLiteral("Grupo:"), QRectF(98, 0.5, 11, 4), bold);
        for (const Campo &c : campos) {
            auto &t =
                g.header.add<DataText>(QStringLiteral("txt") + QString::fromUtf8(c.field), QString::fromUtf8(c.field));
            t.geometry = c.geometry;
            t.font = bold;
            t.alignment = c.alignment;
            if (c.whole)
                t.overflow = Element::Overflow::Whole;
        }
        g.header.height = 5;
        // This pointer is used after the next two addGroup calls, so it counts on addGroup leaving
        // existing groups where they are in memory.
        totalGroup = &g;
        report->addGroup(QStringLiteral("ppGroup5"), QStringLiteral("GRUPO")).outlineFields = {
            QStringLiteral("CODIGO_GRUPO"), QStringLiteral("GRUPO")};
        reset = &report->addGroup(QStringLiteral("ppGroup15"), QStringLiteral("NUMERO_NOTA"));
        break;
    }
    // With no totals group there is neither a group footer nor a hook that hides foreign rows; the
    // totals appear in the summary alone.
    default:
        reset = &report->addGroup(QStringLiteral("ppGroup6"), QStringLiteral("NUMERO_NOTA"));
        break;
    }

    // Detail: one line per item; the account cell may need more.
    Band &detail = report->detail;
    detail.height = kRow;
    for (Col c : def.columns) {
        const ColunaImpressa &col = colunasImpressas().at(c);
        // The account text does not come from a dataset field, so this cell is a Memo filled at
        // print time, and `continue` skips the DataText set-up below.
        if (c == Conta) {
            auto &memo = detail.add<Memo>(QString::fromUtf8(def.memo));
            memo.geometry = column(c, 0, kRow);
            memo.font = reportFont(def.contaSize);
            memo.stretch = def.contaStretch;
            // Asked afresh each time the cell prints. listarContas gets no argument, so it has to
            // know the current item by itself; with no callback the cell is emptied.
            memo.onPrint = [this](Element &e, const PrintContext &) {
                static_cast<Memo &>(e).text = m_callbacks.listarContas ? m_callbacks.listarContas() : QString();
            };
            continue;
        }
        // Columns in `names` keep their fixed element name, the others get one from the field: Mod
        // is "ppDBText23" in the first layout, Qtde "dbQUANTIDADE" in all four.
        const auto named = def.names.find(c);
        const QString name = named != def.names.end() ? QString::fromUtf8(named->second)
                                                      : QStringLiteral("db") + QString::fromUtf8(col.field);
        auto &t = detail.add<DataText>(name, QString::fromUtf8(col.field));
        t.geometry = column(c, 0, kRow);
        t.font = reportFont(7);
        t.alignment = col.alignment;
        t.displayFormat = QString::fromUtf8(col.format);
        if (col.whole)
            t.overflow = Element::Overflow::Whole;
        // These exceptions come after the general settings, which would otherwise overwrite them.
        if (c == Cfop)
            t.alignment = def.cfop;
        if (quebra == Nenhum && c == Emissao) {
            t.displayFormat.clear();
            t.alignment = Qt::AlignLeft;
        }
        if (quebra == Material && c == Usuario) {
            t.alignment = Qt::AlignLeft;
            t.font = reportFont(6);
        }
        // In the general layout the issue date and the user keep their default resetGroup, though
        // suprimir_repetidos still reaches them by name; in the other layouts each named column
        // gets `reset`. So Nota has it in the general layout and Emissao does not.
        const bool restarts = quebra != Nenhum || (c != Emissao && c != Usuario);
        if (named != def.names.end() && restarts)
            t.resetGroup = reset;
    }

    // Totals blocks: three rows (national, foreign 1, foreign 2).
    auto totals = [&](Band &band, const QStringList &captions, const QStringList &names, const Group *resetGroup,
                      double top) {
        const ReportFont bold = reportFont(7, true);
        auto sum = [&](const QString &name, const QString &field, Col c, double y) {
            auto &s = band.add<Sum>(name, field);
            s.geometry = column(c, y, kTotalRow);
            s.font = bold;
            s.alignment = Qt::AlignRight;
            s.displayFormat = kTotal;
            s.overflow = Element::Overflow::Whole;
            s.resetGroup = resetGroup;
        };
        // Same order as the caption and name lists from moedas; the three are paired by row number
        // alone.
        const char *fields[] = {"V_MOEDA_NACIONAL", "V_MOEDA_ESTRANGEIRA1", "V_MOEDA_ESTRANGEIRA2"};
        for (int row = 0; row < 3; ++row) {
            const double y = top + row * kTotalRow;
            addLabel(band, captions[row], QString(), column(Cifra, y, kTotalRow), bold, Qt::AlignRight);
            sum(names[row], QString::fromUtf8(fields[row]), Total, y);
        }
        // The charges have one sum each, not one per currency, so they stand in the first row
        // only.
        const std::pair<Col, const char *> charges[] = {{Ipi, "VALOR_IPI"},
                                                        {IcmsSt, "VALOR_ICMS_ST"},
                                                        {Frete, "VALOR_FRETE"},
                                                        {DespAc, "DESPESAS_ACESSORIAS"},
                                                        {Desconto, "DESCONTO"}};
        // Names derive from the national total, as "calcCifraNacionalForn_VALOR_IPI"; the
        // summary's begin with "calcCifraNacionalForn1", which keeps the two blocks apart for
        // look-ups by name.
        for (const auto &[c, field] : charges)
            sum(names[0] + QStringLiteral("_") + QString::fromUtf8(field), QString::fromUtf8(field), c, top);
    };
    if (totalGroup) {
        Band &footer = totalGroup->footer;
        addRule(footer, QStringLiteral("ppLineRodapeGrupo"),
                QRectF(pos.at(Cifra).first, 0.3, width - pos.at(Cifra).first, 0.3));
        totals(footer, moe.footerCaptions, moe.footerTotals, totalGroup, 0.8);
        // 0.8 above the rows, 3 times 3.5 for them and 1.5 of space below make 12.8.
        footer.height = 0.8 + 3 * kTotalRow + 1.5;
        // Decides on the sums as they stand when the footer is about to print. The callback lives
        // inside the report that `r` points to, so the raw pointer does not outlast it, and
        // holding a shared owner here would tie the report to itself.
        footer.beforePrint = [this, r = report.get(), &moe](Band &, const PrintContext &context) {
            ocultarEstrangeiras(*r, context, moe.footerCaptions, moe.footerTotals);
        };
    }
    Band &summary = report->summary;
    addRule(summary, QStringLiteral("ppLineResumo"), QRectF(0, 0.3, width, 0.3));
    addLabel(summary, QStringLiteral("ppLabelTotal"), QStringLiteral("TOTAL"), QRectF(0, 0.8, 20, kTotalRow),
             reportFont(7, true));
    totals(summary, moe.summaryCaptions, moe.summaryTotals, nullptr, 0.8);
    // A rule under each row, at 4.3, 7.8 and 11.3; the last ends at 11.6, within the band height
    // of 12.3.
    for (int row = 0; row < 3; ++row)
        addRule(summary, moe.rules[row], QRectF(0, 0.8 + (row + 1) * kTotalRow, width, 0.3));
    summary.height = 0.8 + 3 * kTotalRow + 1;
    if (totalGroup)
        summary.beforePrint = [this, r = report.get(), &moe](Band &, const PrintContext &context) {
            ocultarEstrangeiras(*r, context, moe.summaryCaptions, moe.summaryTotals);
        };

    // Page footer.
    Band &footer = report->pageFooter;
    addRule(footer, QStringLiteral("ppLineRodape"), QRectF(0, 0.3, width, 0.3));
    const ReportFont small = reportFont(8);
    addLabel(footer, QStringLiteral("ppLabelTalvexon"), QStringLiteral("TALVEXON Software"), QRectF(0, 1, 50, 4),
             small);
    auto &user = footer.add<DataText>(QStringLiteral("ppDBTextUsuarioRodape"), QStringLiteral("USUARIO"));
    user.geometry = QRectF(70, 1, 50, 4);
    user.font = small;
    addLabel(footer, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), QRectF(150, 1, 14, 4), small);
    auto &when =
        footer.add<SystemVariable>(QStringLiteral("ppSystemVariableData"), SystemVariable::Variable::PrintDateTime);
    when.geometry = QRectF(164, 1, 30, 4);
    when.font = small;
    // "nn" is the minutes, since "mm" already stands for the month.
    when.format = QStringLiteral("dd/mm/yyyy hh:nn");
    addLabel(footer, QStringLiteral("ppLabelPagina"), QStringLiteral("Página:"), QRectF(width - 30, 1, 13, 4), small);
    auto &page =
        footer.add<SystemVariable>(QStringLiteral("ppSystemVariablePagina"), SystemVariable::Variable::PageNumber);
    // The number starts where its caption ends, at width - 30 + 13, and runs to the right margin.
    page.geometry = QRectF(width - 17, 1, 17, 4);
    page.font = small;
    page.overflow = Element::Overflow::Whole;
    footer.height = 5.5;
    return report;
}

} // namespace korva::report
