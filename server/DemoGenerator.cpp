/*
 * Fills a demo database with repeatable made-up purchase data, scaled by the number of item rows
 * asked for. Fixed arrays supply the companies, names and codes; a pseudo-random generator with a
 * constant seed picks and combines them, and each value becomes a literal that a RowWriter adds to
 * its table. The suppliers and materials steps leave their count and list in members, and the
 * notes step draws from these, so it has to run after both. Amounts stay scaled integers until
 * they are written, with an empty optional standing for NULL.
 */
#include "server/DemoGenerator.h"

#include "platform/db/Session.h"
#include "server/DemoUsers.h"
#include "server/Literal.h"
#include "server/RowWriter.h"
#include "server/Schema.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <algorithm>
#include <optional>
#include <utility>

namespace korva::standin {

namespace {

// All draws come from one generator started with this constant, so the data depends only on the
// row count, the date given and the sequence of draws. Adding, removing or moving a single draw
// changes the values of everything drawn after it.
constexpr std::uint64_t kSeed = 0x4B4F5256412D3035ULL;

using Amount = std::optional<qint64>; // cents; nullopt is a NULL amount

// The code is what the notes refer to: writeNotes draws companies 1 to 5 by number, so a company
// removed here has to leave the weights there too.
struct Company {
    int code;
    const char *name;
    QRgb colour;
    const char *logoFormat; // nullptr: no logo
};

// Lower-case accents in names (the company name routine leaves them alone) and an apostrophe.
const Company kCompanies[] = {
    {1, "Korva Indústria e Comércio Ltda", qRgb(0x1F, 0x3A, 0x93), "BMP"},
    {2, "Korva Distribuidora São Paulo S.A.", qRgb(0x2E, 0x7D, 0x32), "BMP"},
    {3, "Korva Serviços D'Oeste Ltda", qRgb(0xB7, 0x1C, 0x1C), "BMP"},
    {4, "Korva Agronegócio Ltda", qRgb(0, 0, 0), nullptr},
    {5, "Korva Importação e Exportação Ltda", qRgb(0xEF, 0x6C, 0x00), "PNG"},
};

// The suite keeps the names of its registers in capitals, accented letters too, and its lookups
// match a search word put into capitals against them: families, groups, materials, suppliers,
// categories and currencies are spelt so here (companies keep their own spelling).
struct Family {
    const char *name;
    std::vector<const char *> groups;
};

// Codes come from positions: the first family is 1, and the first group of each family is 1.
// Inserting an entry in the middle renumbers those after it, and changing a count alters the range
// of the draws in writeMaterials. No family may have an empty group list, as a group is drawn from
// it by index.
const Family kFamilies[] = {
    {"MATÉRIA-PRIMA", {"AÇO E FERRO", "RESINAS", "TINTAS E VERNIZES"}},
    {"EMBALAGENS", {"CAIXAS DE PAPELÃO", "FILMES PLÁSTICOS", "PALETES"}},
    {"MANUTENÇÃO MECÂNICA", {"ROLAMENTOS", "CORREIAS", "LUBRIFICANTES", "PARAFUSOS E PORCAS"}},
    {"MATERIAL ELÉTRICO", {"CABOS E FIOS", "DISJUNTORES", "ILUMINAÇÃO"}},
    {"MATERIAL DE ESCRITÓRIO", {"PAPELARIA", "IMPRESSÃO"}},
    {"LIMPEZA E HIGIENE", {"DETERGENTES", "DESCARTÁVEIS"}},
    {"EQUIPAMENTOS DE PROTEÇÃO", {"LUVAS", "CALÇADOS DE SEGURANÇA", "ÓCULOS E PROTETORES"}},
    {"INFORMÁTICA", {"PERIFÉRICOS", "SUPRIMENTOS", "REDES"}},
};

const char *const kDescriptors[] = {"PADRÃO", "ECONÔMICO", "REFORÇADO",  "PREMIUM",    "Nº 2",
                                    "MÉDIO",  "GRANDE",    "PEQUENO",    "INOX",       "AZUL",
                                    "BRANCO", "TÉRMICO",   "INDUSTRIAL", "AÇÃO RÁPIDA"};
// Read as Latin-1 when the materials are written, unlike the descriptors above, which go through
// fromUtf8. An accented unit here would come out garbled unless that conversion changes as well.
const char *const kUnits[] = {"UN", "KG", "CX", "M", "L", "PCT", "PC"};

const char *const kSupplierKinds[] = {"COMERCIAL",   "DISTRIBUIDORA", "INDÚSTRIA",  "ATACADÃO",   "CASA",
                                      "METALÚRGICA", "PAPELARIA",     "MADEIREIRA", "AUTO PEÇAS", "ELÉTRICA"};
const char *const kSupplierNames[] = {"SÃO JOÃO", "ALIANÇA", "PARANÁ",    "IPÊ",       "ARAUCÁRIA", "GUAÍRA",
                                      "IGUAÇU",   "MARINGÁ", "CONCEIÇÃO", "BOM JESUS", "GAÚCHA",    "NORDESTÃO"};
const char *const kSupplierForms[] = {"LTDA", "S.A.", "ME", "EIRELI"};

const char *const kAccounts[] = {"3.3.90.30.01", "3.3.90.30.07", "3.3.90.30.16", "3.3.90.30.22", "3.3.90.30.24",
                                 "3.3.90.30.26", "3.3.90.39.17", "3.3.90.39.19", "4.4.90.52.06", "4.4.90.52.34"};
constexpr int kAccountCount = int(std::size(kAccounts));
// With 10 accounts and a first index of 8, three steps give 8, 1 and 4. A changed number of
// accounts needs this checked again: with 9 accounts a step of 3 would return to the start after
// three.
constexpr int kAccountStep = 3; // coprime with the count: successive steps never repeat an account

const char *const kNoteUsers[] = {"ADMIN", "MARIA", "JOAO", "CARLOS"};

// Index 99 has no row in korva_fin.indice; 0 stands for a note without an index.
constexpr int kIndexWithoutRow = 99;

// Picks a value with a chance proportional to its weight, by taking each weight off the draw until
// the rest falls inside one. With {0, 76}, {1, 20}, {2, 4} a draw of 80 passes the first entry,
// leaves 4 and returns 1; a draw of 97 leaves 21, then 1, and returns 2. The weights need not add
// up to 100, but the list must have an entry and a positive total.
int weighted(Prng &prng, std::initializer_list<std::pair<int, int>> valueAndWeight)
{
    int total = 0;
    for (const auto &entry : valueAndWeight)
        total += entry.second;
    qint64 draw = prng.below(total);
    for (const auto &entry : valueAndWeight) {
        if (draw < entry.second)
            return entry.first;
        draw -= entry.second;
    }
    // Reached only if the draw were not below the total; it gives the function a result on every
    // path.
    return valueAndWeight.begin()->first;
}

// The draws for model and index use 0 to mean none, and the column then gets NULL instead of a
// code that no table has.
QString codeOrNull(int code) { return code == 0 ? Literal::null() : Literal::integer(code); }

// Keeps the difference between no amount (NULL) and an amount of zero, both of which the generated
// items contain on purpose.
QString amount(Amount cents) { return cents ? Literal::decimal(*cents, 2) : Literal::null(); }

// Rounds half a cent up: 5 percent of 1050 cents is 52.5, computed as (5250 + 50) / 100 = 53. The
// added 50 rounds correctly only for amounts that are not negative.
qint64 percentOf(qint64 cents, qint64 percent) { return (cents * percent + 50) / 100; }

// Builds a distinct name for each code without any draw, so that the number of suppliers does not
// disturb the random sequence. The kind changes with each code, the name after 10 codes, and after
// all 120 pairs a round number is added. Code 2 gives "COMERCIAL SÃO JOÃO LTDA"; code 122 has n =
// 120 and gives "COMERCIAL SÃO JOÃO 2 S.A.".
QString supplierName(int code)
{
    // The first supplier's apostrophe and accent exercise quoting and case rules.
    if (code == 1)
        return QStringLiteral("D'ÁVILA COMÉRCIO DE FERRAGENS LTDA");
    const int kinds = int(std::size(kSupplierKinds));
    const int names = int(std::size(kSupplierNames));
    const int forms = int(std::size(kSupplierForms));
    const int n = code - 2;
    QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(kSupplierKinds[n % kinds]),
                                               QString::fromUtf8(kSupplierNames[(n / kinds) % names]));
    const int round = n / (kinds * names);
    if (round > 0)
        name += QStringLiteral(" %1").arg(round + 1);
    // The legal form changes every 7 codes, out of step with the 10 kinds, so one kind does not
    // stay tied to one form.
    return name + QLatin1Char(' ') + QLatin1String(kSupplierForms[(n / 7) % forms]);
}

// One item row before it is written. The scales differ by field: the quantity is in thousandths,
// the unit price in ten-thousandths and the remaining amounts in cents. The material is an index
// into m_materials, counted from 0, and not the material's code.
struct Item {
    int material;
    qint64 quantityMilli;
    qint64 unitPrice; // 1/10000
    int cfop;
    bool direct;
    qint64 goods;
    Amount ipi, icmsSt, freight, expenses, ownDiscount, noteShare;
};

} // namespace

// An invalid madeOn is allowed: it leaves all notes on the dates drawn for them.
DemoGenerator::DemoGenerator(db::Session &session, qint64 itemRows, QDate madeOn)
    : m_session(session), m_itemRows(itemRows), m_madeOn(madeOn), m_prng(kSeed)
{}

// Draws the picture pixel by pixel and encodes it in the company's format. The result is empty for
// an unknown code as well as for a company without a logo, and writeCompanies turns it into NULL.
QByteArray DemoGenerator::logo(int company)
{
    for (const Company &c : kCompanies) {
        if (c.code != company || !c.logoFormat)
            continue;
        // A framed badge: a disc on the left and stripes on the right in the company's colour.
        QImage image(96, 48, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool frame = x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
                const int dx = x - 24, dy = y - 24;
                // A disc of radius 16 around the point (24, 24), compared by squares to stay in
                // whole numbers.
                const bool disc = dx * dx + dy * dy <= 16 * 16;
                // Bands of six rows, of which the odd ones are coloured: rows 7 to 11, 18 to 23
                // and 30 to 35. The limits on y trim the first band and drop the one that would
                // start at 42.
                const bool stripe = x >= 48 && x < 90 && (y / 6) % 2 == 1 && y > 6 && y < 42;
                image.setPixel(x, y, frame || disc || stripe ? c.colour : qRgb(255, 255, 255));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, c.logoFormat);
        return bytes;
    }
    return {};
}

void DemoGenerator::run()
{
    writeCompanies();
    writeReferenceTables();
    writeUsers();
    writeSuppliers();
    writeMaterials();
    writeNotes();
    writeErrorMessages();
    writeInconsistencies();
}

void DemoGenerator::writeCompanies()
{
    RowWriter companies(m_session, Schema::table("korva_fis.empresa"));
    for (const Company &c : kCompanies) {
        const QByteArray image = logo(c.code);
        // The dialect is passed because the spelling of a binary literal depends on the database
        // in use.
        companies.add({Literal::integer(c.code), Literal::text(QString::fromUtf8(c.name)),
                       image.isEmpty() ? Literal::null() : Literal::blob(image, m_session.dialect())});
    }
    companies.finish();
}

void DemoGenerator::writeReferenceTables()
{
    // The notes draw index codes 1 to 4 from these rows. Code 99 must stay free here, or the notes
    // meant to point at a missing index would find one.
    RowWriter indexes(m_session, Schema::table("korva_fin.indice"));
    indexes.add({Literal::integer(1), Literal::text(QStringLiteral("REAL")), Literal::text(QStringLiteral("R$"))});
    indexes.add(
        {Literal::integer(2), Literal::text(QStringLiteral("DÓLAR AMERICANO")), Literal::text(QStringLiteral("US$"))});
    indexes.add({Literal::integer(3), Literal::text(QStringLiteral("EURO")), Literal::text(QStringLiteral("€"))});
    // A price index, not a currency: no symbol.
    indexes.add({Literal::integer(4), Literal::text(QStringLiteral("IGP-M")), Literal::null()});
    indexes.finish();

    RowWriter config(m_session, Schema::table("korva.config_korva"));
    config.add(
        {Literal::integer(1), Literal::integer(1), Literal::integer(2), Literal::integer(3), Literal::integer(1058)});
    config.finish();

    // The first column is the code stored in a note, the second the document model's own number
    // kept as text, which preserves the leading zero of "01". Notes use codes 1 to 3 or none; no
    // note refers to 4.
    RowWriter models(m_session, Schema::table("korva_fis.modelo_documento_efd"));
    models.add({Literal::integer(1), Literal::text(QStringLiteral("55")),
                Literal::text(QStringLiteral("Nota Fiscal Eletrônica"))});
    models.add({Literal::integer(2), Literal::text(QStringLiteral("01")),
                Literal::text(QStringLiteral("Nota Fiscal Modelo 1/1A"))});
    models.add({Literal::integer(3), Literal::text(QStringLiteral("57")),
                Literal::text(QStringLiteral("Conhecimento de Transporte Eletrônico"))});
    models.add({Literal::integer(4), Literal::text(QStringLiteral("65")),
                Literal::text(QStringLiteral("Nota Fiscal de Consumidor Eletrônica"))});
    models.finish();

    // 3 and 4 need a per-user permission; 5 has a flag that is neither 0 nor 1.
    RowWriter categories(m_session, Schema::table("korva_mat.categoria_nota_entrada"));
    // The position gives the code, and writeNotes counts on it: category 4 selects its own CFOP,
    // and notes 5 and 6 are forced into categories 5 and 3. Reordering the list would move those
    // cases to other categories.
    const std::pair<const char *, int> kCategories[] = {{"COMPRAS GERAIS", 0},
                                                        {"MANUTENÇÃO E REPAROS", 0},
                                                        {"DIRETORIA", 1},
                                                        {"IMPORTAÇÃO", 1},
                                                        {"CATEGORIA DESATIVADA", 2}};
    int code = 0;
    for (const auto &[description, flag] : kCategories)
        categories.add(
            {Literal::integer(++code), Literal::text(QString::fromUtf8(description)), Literal::integer(flag)});
    categories.finish();
}

void DemoGenerator::writeUsers()
{
    for (const DemoUsers::User &user : DemoUsers::all())
        DemoUsers::grant(m_session, QLatin1String(user.name));
}

void DemoGenerator::writeSuppliers()
{
    // One supplier for 200 items, within 12 to 5000: 100000 items give 500 suppliers, while 1000
    // items give 5, raised to 12. The count is kept because writeNotes draws supplier codes from 1
    // up to it.
    m_suppliers = int(std::clamp<qint64>(m_itemRows / 200, 12, 5000));
    RowWriter suppliers(m_session, Schema::table("korva_mat.fornecedor"));
    for (int code = 1; code <= m_suppliers; ++code)
        suppliers.add({Literal::integer(code), Literal::text(supplierName(code))});
    suppliers.finish();
}

void DemoGenerator::writeMaterials()
{
    RowWriter families(m_session, Schema::table("korva_mat.familia"));
    RowWriter groups(m_session, Schema::table("korva_mat.grupo"));
    int familyCode = 0;
    for (const Family &family : kFamilies) {
        families.add({Literal::integer(++familyCode), Literal::text(QString::fromUtf8(family.name))});
        // Group codes restart in each family: a group is known by family and code.
        int groupCode = 0;
        for (const char *group : family.groups)
            groups.add(
                {Literal::integer(familyCode), Literal::integer(++groupCode), Literal::text(QString::fromUtf8(group))});
    }
    families.finish();
    groups.finish();

    // One material for 40 items, within 40 to 25000, so 100000 items give 2500 materials. The
    // lower bound also ensures that writeNotes has materials to draw from when few items are asked
    // for.
    const int count = int(std::clamp<qint64>(m_itemRows / 40, 40, 25000));
    RowWriter materials(m_session, Schema::table("korva_mat.material"));
    // The vector must hold the materials in code order without gaps, since writeNotes finds code n
    // at index n - 1.
    m_materials.clear();
    m_materials.reserve(count);
    for (int code = 1; code <= count; ++code) {
        const int family = int(m_prng.below(std::size(kFamilies)));
        const auto &groupNames = kFamilies[family].groups;
        const int group = int(m_prng.below(qint64(groupNames.size())));
        const QString unit = QLatin1String(kUnits[m_prng.below(std::size(kUnits))]);
        // The zero-padded code at the end, as in "REF. 00042", keeps names distinct when two
        // materials draw the same group and descriptor.
        const QString name = QStringLiteral("%1 %2 REF. %3")
                                 .arg(QString::fromUtf8(groupNames[group]),
                                      QString::fromUtf8(kDescriptors[m_prng.below(std::size(kDescriptors))]))
                                 .arg(code, 5, 10, QLatin1Char('0'));
        m_materials.push_back({family + 1, group + 1, unit});
        materials.add({Literal::integer(code), Literal::text(name), Literal::integer(family + 1),
                       Literal::integer(group + 1), Literal::text(unit)});
    }
    materials.finish();
}

// Generates notes until the requested number of items is used up, so the item count is exact and
// the note count follows from the draws. Each note is settled in full, with its items and
// discount, before its rows are added, because the discount changes items already drawn.
void DemoGenerator::writeNotes()
{
    RowWriter notes(m_session, Schema::table("korva_mat.nota_entrada"));
    RowWriter itemRows(m_session, Schema::table("korva_mat.item_entrada"));
    RowWriter accounts(m_session, Schema::table("korva_mat.objeto_custo_item_entrada"));
    const QDate firstDay(2024, 1, 1);
    // The period grows with the data, from 90 days up to 731, which is the whole of 2024 and 2025
    // as 2024 is a leap year.
    const int days = int(std::clamp<qint64>(m_itemRows / 10, 90, 731));
    qint64 itemsLeft = m_itemRows;
    qint64 itemCode = 0;
    std::vector<Item> items;
    for (int note = 1; itemsLeft > 0; ++note) {
        // The last note is cut to the items that remain. Since itemsLeft is above 0 here, each
        // note has at least one item, which the divisions by count and the choice of an item below
        // rely on.
        const int count = int(std::min<qint64>(m_prng.between(1, 10), itemsLeft));
        itemsLeft -= count;

        // The first notes are the edge cases, so that even a small database has them.
        const int company = weighted(m_prng, {{1, 35}, {2, 25}, {3, 15}, {4, 15}, {5, 10}});
        const int supplier = int(m_prng.between(1, m_suppliers));
        int category = weighted(m_prng, {{1, 55}, {2, 25}, {3, 10}, {4, 6}, {5, 4}});
        int model = weighted(m_prng, {{1, 70}, {2, 10}, {3, 8}, {0, 12}});
        int index = weighted(m_prng, {{1, 80}, {2, 8}, {3, 5}, {4, 2}, {kIndexWithoutRow, 2}, {0, 3}});
        QDate entry = firstDay.addDays(m_prng.below(days));
        // The issue date is worked back from the entry date, so a note is not entered before it
        // was issued.
        QDate issue = entry.addDays(-m_prng.between(0, 10));
        // The dates above are drawn even when they are replaced here, and this block draws
        // nothing. The rest of the data is therefore the same whatever day the database is made.
        if (m_madeOn.isValid() && note % 10 == 0) {
            // A tenth of the notes fall in the month the database is made, half of them on that
            // very day, so that the window's default period (today) shows a report.
            const int back = (note / 10) % 2 == 0 ? 0 : (note / 20) % m_madeOn.day();
            // Taken before entry is overwritten, so that the moved note keeps its drawn distance
            // between issue and entry.
            const qint64 gap = issue.daysTo(entry);
            entry = m_madeOn.addDays(-back);
            issue = entry.addDays(-gap);
        }
        const int discountKind = weighted(m_prng, {{0, 76}, {1, 20}, {2, 4}}); // none, shared, the rule's case
        // The forced cases replace values after they were drawn instead of skipping the draw,
        // which leaves the random sequence as it was. They come before the item loop because that
        // loop reads the category.
        if (note == 1)
            model = 0;
        if (note == 2)
            index = 0;
        if (note == 3)
            index = kIndexWithoutRow;
        const bool ruleCase = note == 4 || discountKind == 2;
        // Category 5 is the one whose flag is neither 0 nor 1, and category 3, forced on note 6,
        // is one that needs a permission.
        if (note == 5)
            category = 5;
        if (note == 6)
            category = 3;

        const bool freightNote = m_prng.chance(30);
        // One freight amount for the whole note, in cents, split over its items below; the items
        // of a note without freight keep NULL.
        const qint64 freight = freightNote ? m_prng.between(1000, 50000) : 0;
        items.clear();
        for (int i = 0; i < count; ++i) {
            // The braces leave each optional amount empty, so an amount that no branch below sets
            // is written as NULL.
            Item item{};
            item.material = int(m_prng.below(qint64(m_materials.size())));
            // Either a whole number of units or a quantity with up to three decimals, so that both
            // forms appear in the data.
            item.quantityMilli = m_prng.chance(60) ? m_prng.between(1, 100) * 1000 : m_prng.between(100, 500000);
            item.unitPrice = m_prng.between(5000, 20000000);
            item.direct = m_prng.chance(25);
            // The direct flag is tested before the category: a direct item of category 4 gets 1556
            // or 2556, and 3102 is left to that category's other items.
            item.cfop = item.direct ? (m_prng.chance(80) ? 1556 : 2556)
                                    : (category == 4 ? 3102 : (m_prng.chance(75) ? 1102 : 2102));
            // Thousandths times ten-thousandths gives units of 1/10000000, so dividing by 100000
            // leaves cents, and the 50000 rounds half up. For 2.5 units at 12.3456 this is (2500 *
            // 123456 + 50000) / 100000 = 3086, or 30.86. The largest product is 500000 * 20000000,
            // far inside 64 bits.
            item.goods = (item.quantityMilli * item.unitPrice + 50000) / 100000;
            // Gives the tax one of three states: an amount, an explicit zero or NULL. The second
            // draw happens only when the first one fails.
            if (m_prng.chance(40))
                item.ipi = percentOf(item.goods, m_prng.between(5, 15));
            else if (m_prng.chance(40))
                item.ipi = 0;
            if (m_prng.chance(15))
                item.icmsSt = percentOf(item.goods, m_prng.between(3, 12));
            // The first item takes the cents that do not divide evenly, so the shares add up to
            // the note's freight: 10000 over 3 items gives 3334, 3333 and 3333.
            if (freightNote)
                item.freight = freight / count + (i == 0 ? freight % count : 0);
            if (m_prng.chance(10))
                item.expenses = m_prng.between(100, 5000);
            // At least one cent, because the percentage of a very small value can round to
            // nothing: 1 percent of 5 cents is (5 + 50) / 100 = 0. Without the minimum, such an
            // item would show a zero discount where one was drawn.
            if (m_prng.chance(15))
                item.ownDiscount = std::max<qint64>(1, percentOf(item.goods, m_prng.between(1, 10)));
            else if (m_prng.chance(50))
                item.ownDiscount = 0;
            if (m_prng.chance(50))
                item.noteShare = 0;
            items.push_back(item);
        }

        // The note's discount: none, shared out over the items, or (the case the report's
        // discount rule looks for) equal to one item's own discount and not shared out.
        Amount noteDiscount;
        // Tested before the shared discount, so note 4 takes this branch even when its own draw
        // asked for sharing.
        if (ruleCase) {
            Item &chosen = items[m_prng.below(count)];
            const qint64 discount = std::max<qint64>(100, percentOf(chosen.goods, m_prng.between(2, 10)));
            // The same number goes to the item and to the note, replacing any discount the item
            // had drawn; the two must match to the cent for the case to exist.
            chosen.ownDiscount = discount;
            for (Item &item : items)
                item.noteShare = 0;
            noteDiscount = discount;
        } else if (discountKind == 1) {
            // Divided like the freight, with the odd cents on the first item: 1000 over 3 items
            // gives 334, 333 and 333. These shares replace the zero or NULL set in the item loop
            // and add up to the note's discount.
            const qint64 discount = m_prng.between(500, 20000);
            for (int i = 0; i < count; ++i)
                items[i].noteShare = discount / count + (i == 0 ? discount % count : 0);
            noteDiscount = discount;
        } else if (m_prng.chance(50)) {
            noteDiscount = 0;
        }

        // The species follows the model so that the two agree on a note; a note without a model
        // becomes "REC".
        const QString especie = model == 1   ? QStringLiteral("NFE")
                                : model == 2 ? QStringLiteral("NF")
                                : model == 3 ? QStringLiteral("CTE")
                                             : QStringLiteral("REC");
        const char *const kSeries[] = {"1", "2", "U"};
        // The weighted values here are positions in kSeries, not series themselves.
        const QString serie = QLatin1String(kSeries[weighted(m_prng, {{0, 70}, {1, 20}, {2, 10}})]);
        // Two draws sit inside this list, the note's number and then its user. Braces guarantee
        // evaluation from left to right; as plain function arguments their order would be up to
        // the compiler, and the data could differ between builds.
        notes.add({Literal::integer(note), Literal::integer(company), Literal::integer(supplier),
                   Literal::integer(category), codeOrNull(model), codeOrNull(index),
                   Literal::date(QDateTime(entry, QTime(0, 0))), Literal::date(QDateTime(issue, QTime(0, 0))),
                   Literal::text(especie), Literal::text(serie), Literal::integer(m_prng.between(1, 999999)),
                   Literal::text(QLatin1String(kNoteUsers[m_prng.below(std::size(kNoteUsers))])),
                   amount(noteDiscount)});

        for (const Item &item : items) {
            const Material &material = m_materials[item.material];
            // Item codes run on across all notes instead of restarting in each. The material's
            // index becomes its code by adding 1, and the unit is copied from the material so that
            // the two rows agree.
            itemRows.add({Literal::integer(++itemCode), Literal::integer(note), Literal::integer(item.material + 1),
                          Literal::text(material.unit), Literal::decimal(item.quantityMilli, 3),
                          Literal::decimal(item.unitPrice, 4), Literal::integer(item.cfop),
                          Literal::integer(item.direct ? 1 : 0), Literal::decimal(item.goods, 2), amount(item.ipi),
                          amount(item.icmsSt), amount(item.freight), amount(item.expenses), amount(item.ownDiscount),
                          amount(item.noteShare)});
        }

        const int accountCount = int(m_prng.between(0, 3));
        // Drawn even when the note gets no account, so the number of accounts does not affect the
        // draws for the next note.
        const int firstAccount = int(m_prng.below(kAccountCount));
        for (int a = 0; a < accountCount; ++a)
            accounts.add({Literal::integer(note),
                          Literal::text(QLatin1String(kAccounts[(firstAccount + a * kAccountStep) % kAccountCount]))});
    }
    notes.finish();
    itemRows.finish();
    accounts.finish();
}

void DemoGenerator::writeErrorMessages()
{
    // Excerpts of server messages (Oracle's and the stand-in engines' own) with the text the
    // user sees; the longest excerpt found in a message wins.
    const std::pair<const char *, const char *> kMessages[] = {
        {"ORA-00001", "Registro já cadastrado."},
        {"ORA-00001: unique constraint (KORVA_MAT.PK_NOTA_ENTRADA)",
         "Já existe uma nota de entrada com este sequencial."},
        {"UNIQUE constraint failed", "Registro já cadastrado."},
        {"duplicate key value violates unique constraint", "Registro já cadastrado."},
        {"ORA-02292", "O registro possui dependentes e não pode ser excluído."},
        {"ORA-01400", "Campo obrigatório não informado."},
        {"ORA-00942", "Tabela ou visão inexistente. Procure o administrador do sistema."},
        {"no such table", "Tabela ou visão inexistente. Procure o administrador do sistema."},
        {"does not exist", "Objeto inexistente no banco de dados. Procure o administrador do sistema."},
        {"ORA-01017", "Usuário ou senha inválidos."},
        {"ORA-01979", "Senha da função do banco de dados inválida. Procure o administrador do sistema."},
        {"ORA-20001", "Período contábil fechado.\nProcure o setor de contabilidade."},
    };
    // A message naming ORA-00001 with the key KORVA_MAT.PK_NOTA_ENTRADA contains both of the first
    // two excerpts. The second is longer, so the user sees the text about the entry note; other
    // keys fall back to the general one.
    RowWriter messages(m_session, Schema::table("korva.mensagem_erro"));
    for (const auto &[excerpt, message] : kMessages)
        messages.add({Literal::text(QString::fromUtf8(excerpt)), Literal::text(QString::fromUtf8(message))});
    messages.finish();
}

void DemoGenerator::writeInconsistencies()
{
    // Two on the same day (listed by species), one description longer than 250 characters.
    const QString longText =
        QStringLiteral("Não foi possível contabilizar a nota fiscal de entrada: a conta contábil de estoque da "
                       "família Matéria-Prima não está parametrizada para a empresa, e a conta de "
                       "contrapartida do fornecedor está inativa no plano de contas vigente. Revise a "
                       "parametrização contábil da família e o cadastro do fornecedor antes de reprocessar a "
                       "integração contábil desta nota.");
    // These rows are fixed and do not depend on the generated notes or on the random sequence.
    RowWriter pending(m_session, Schema::table("korva_fis.inconsistencia_pendente"));
    // The two rows of 15 March are added as NFE and then CTE, the reverse of their alphabetical
    // order, so a listing that sorts by species looks different from one in insertion order.
    pending.add({Literal::integer(1), Literal::date(QDateTime(QDate(2024, 3, 15), QTime(0, 0))), Literal::integer(1001),
                 Literal::text(QStringLiteral("NFE")), Literal::text(QStringLiteral("000123")),
                 Literal::text(QStringLiteral("Conta contábil não informada para o material 15."))});
    pending.add({Literal::integer(1), Literal::date(QDateTime(QDate(2024, 3, 15), QTime(0, 0))), Literal::integer(1002),
                 Literal::text(QStringLiteral("CTE")), Literal::text(QStringLiteral("004567")),
                 Literal::text(longText)});
    pending.add({Literal::integer(2), Literal::date(QDateTime(QDate(2024, 3, 16), QTime(0, 0))), Literal::integer(1003),
                 Literal::text(QStringLiteral("NF")), Literal::text(QStringLiteral("000089")),
                 Literal::text(QStringLiteral("Histórico padrão inexistente para a operação."))});
    pending.finish();
}

} // namespace korva::standin
