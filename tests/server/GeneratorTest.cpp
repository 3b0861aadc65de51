/*
 * Checks the rows that standin::create generates. The first test creates the same scale content
 * three times, twice on SQLite and once on PostgreSQL, and compares row counts and a digest of
 * each ordered query; values are first brought to one text form, so that the drivers' different
 * types do not count as differences. The second creates the demo content and uses SQL counts with
 * a lower and an upper bound to confirm that the cases the report depends on are there.
 */
#include "StandInTest.h"

#include "server/DemoGenerator.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace korva;
using korva::standin::Content;
using korva::test::Engine;
using korva::test::StandInTest;

namespace {

// One text for a value read from either engine: dates as the stand-in writes them, numbers
// with four decimals, blobs in hexadecimal.
QString normalized(const QVariant &value)
{
    // Null gets a mark of its own before the type is looked at, so it cannot pass for an empty
    // text or a zero.
    if (value.isNull())
        return QStringLiteral("~");
    // Goes by the type the driver returned, not by the column's declaration. A date that arrives
    // as text falls to the default and stays as it is: "2024-03-15 00:00:00" then equals what the
    // QDateTime case makes of the same moment.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
        // The 'f' format rules out exponents, and four decimals hide noise in a double's last
        // digits: 12.5 gives 12.5000. A whole number read as an integer gives 12 and as a double
        // 12.0000, so a column has to arrive as the same kind on both engines.
        return QString::number(value.toDouble(), 'f', 4);
    case QMetaType::QByteArray:
        // Raw bytes could contain the separators used by digest or be no valid text; hexadecimal
        // avoids both.
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

// Hashes the rows in the order they arrive, so the SQL has to sort them completely. The '|'
// between fields and the newline after each row keep the boundaries in the hash: "ab", "c" and
// "a", "bc" give different input.
QByteArray digest(db::Session &session, const QString &sql)
{
    // Runs on the session's own connection, not through db::Query, so the values are those of the
    // driver.
    QSqlQuery query(session.connection());
    // Has to be set before exec. The rows are read once from first to last, and the driver need
    // not keep them.
    query.setForwardOnly(true);
    // After a failed query the loop finds no rows and the digest is that of empty input. Two
    // failing queries would then compare equal, so this failure is what tells.
    if (!query.exec(sql))
        ADD_FAILURE() << sql.toStdString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << normalized(query.value(i));
        hash.addData(row.join(QLatin1Char('|')).toUtf8() + '\n');
    }
    return hash.result().toHex();
}

// A plain TEST that picks its engines itself, because the comparison needs both of them within one
// test.
TEST(GeneratorTest, SameRowsOnBothEnginesAndEveryRun)
{
    standin::install();
    // The number of items asked for is also the exact number expected below; the other tables are
    // only compared between engines.
    constexpr qint64 kItems = 1500;
    // Without ORDER BY a database may return the same rows in another order, and the digest would
    // change with it. SELECT * takes in each column, so a difference in column order shows as
    // well.
    const QStringList ordered{
        "SELECT * FROM korva_mat.nota_entrada ORDER BY sequencial_nota_entrada",
        "SELECT * FROM korva_mat.item_entrada ORDER BY sequencial_item_entrada",
        "SELECT * FROM korva_mat.objeto_custo_item_entrada ORDER BY sequencial_nota_entrada, codigo_empenho",
        "SELECT * FROM korva_mat.material ORDER BY codigo_material",
        "SELECT * FROM korva_mat.fornecedor ORDER BY codigo_fornecedor",
        "SELECT * FROM korva_fis.empresa ORDER BY codigo_empresa",
    };
    // What remains of one creation. digests has one entry for each query in ordered, at the same
    // index.
    struct Run {
        QList<standin::TableCount> counts;
        QList<QByteArray> digests;
    };
    // Works on a fresh server each time, so no run meets the rows of an earlier one. The session
    // is declared after the server and so closes before it; only counts and digests leave the
    // lambda.
    const auto generate = [&](Engine engine) {
        const auto server = korva::test::freshServer(engine);
        auto session = db::Session::open(server.address, server.adminUser, server.adminPassword, "admin");
        standin::create(*session, Content::Scale, kItems);
        Run run{standin::tableCounts(*session), {}};
        for (const QString &sql : ordered)
            run.digests << digest(*session, sql);
        return run;
    };
    // The second SQLite run tells two faults apart: a generator that varies from run to run fails
    // against again, while a difference between engines fails only against postgres.
    const Run sqlite = generate(Engine::SQLite);
    const Run again = generate(Engine::SQLite);
    const Run postgres = generate(Engine::PostgreSQL);

    // ASSERT, because the loop reads both lists with the same index.
    ASSERT_EQ(sqlite.counts.size(), postgres.counts.size());
    for (qsizetype i = 0; i < sqlite.counts.size(); ++i) {
        EXPECT_EQ(sqlite.counts[i].table, postgres.counts[i].table);
        EXPECT_EQ(sqlite.counts[i].rows, postgres.counts[i].rows) << sqlite.counts[i].table.toStdString();
        // Equal counts alone would also pass if both engines were short by the same number of
        // items.
        if (sqlite.counts[i].table == "korva_mat.item_entrada") {
            EXPECT_EQ(sqlite.counts[i].rows, kItems);
        }
    }
    EXPECT_EQ(sqlite.digests, again.digests);
    // Compared one at a time, so that a failure names the query whose rows differ.
    for (qsizetype i = 0; i < ordered.size(); ++i)
        EXPECT_EQ(sqlite.digests[i], postgres.digests[i]) << ordered[i].toStdString();
}

class DemoDataTest : public StandInTest {};

TEST_P(DemoDataTest, HoldsTheCasesTheReportAndItsTestsNeed)
{
    createStandIn(Content::Demo);
    // Ties the constant to the rows really written, so one cannot change without the other.
    EXPECT_EQ(adminCount("korva_mat.item_entrada"), standin::kDemoItemRows);

    // Each statement gives a single number. Nulls matter in them: a null codigo_indice matches no
    // row of korva_fin.indice, so NOT EXISTS alone would also count notes without an index, and IS
    // NOT NULL keeps the two cases apart.
    const struct {
        const char *what;
        const char *sql;
        // Both bounds are inclusive. Equal bounds pin a number, as 10 and 10 for the most items of
        // a note, while 1 and 1000 ask only that the case occurs.
        qint64 atLeast;
        qint64 atMost;
    } checks[] = {
        {"fewest items of a note",
         "SELECT MIN(c) FROM (SELECT COUNT(*) c FROM korva_mat.item_entrada"
         " GROUP BY sequencial_nota_entrada) t",
         1, 1},
        {"most items of a note",
         "SELECT MAX(c) FROM (SELECT COUNT(*) c FROM korva_mat.item_entrada"
         " GROUP BY sequencial_nota_entrada) t",
         10, 10},
        {"most cost accounts of a note",
         "SELECT MAX(c) FROM (SELECT COUNT(*) c FROM"
         " korva_mat.objeto_custo_item_entrada GROUP BY sequencial_nota_entrada) t",
         3, 3},
        {"notes without cost accounts",
         "SELECT COUNT(*) FROM korva_mat.nota_entrada n WHERE NOT EXISTS (SELECT 1"
         " FROM korva_mat.objeto_custo_item_entrada o"
         " WHERE o.sequencial_nota_entrada = n.sequencial_nota_entrada)",
         1, 1000},
        {"notes without a currency index", "SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE codigo_indice IS NULL", 1,
         1000},
        {"notes whose index has no row",
         "SELECT COUNT(*) FROM korva_mat.nota_entrada n WHERE NOT EXISTS (SELECT 1"
         " FROM korva_fin.indice x WHERE x.codigo_indice = n.codigo_indice)"
         " AND n.codigo_indice IS NOT NULL",
         1, 1000},
        {"notes in each foreign currency",
         "SELECT COUNT(DISTINCT n.codigo_indice) FROM korva_mat.nota_entrada n,"
         " korva.config_korva c WHERE n.codigo_indice IN (c.moeda_estrangeira1,"
         " c.moeda_estrangeira2)",
         2, 2},
        {"configured currencies with a symbol",
         "SELECT COUNT(*) FROM korva.config_korva c, korva_fin.indice i"
         " WHERE i.codigo_indice IN (c.moeda_nacional, c.moeda_estrangeira1,"
         " c.moeda_estrangeira2) AND i.cifra IS NOT NULL",
         3, 3},
        {"indexes without a symbol", "SELECT COUNT(*) FROM korva_fin.indice WHERE cifra IS NULL", 1, 10},
        {"notes without a document model",
         "SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE id_modelo_documento_efd IS NULL", 1, 1000},
        {"categories by permission flag",
         "SELECT COUNT(DISTINCT utiliza_permissao_usuario)"
         " FROM korva_mat.categoria_nota_entrada",
         3, 3},
        {"notes of a category whose flag is neither 0 nor 1",
         "SELECT COUNT(*) FROM korva_mat.nota_entrada n, korva_mat.categoria_nota_entrada c"
         " WHERE c.sequencial_categoria_entrada = n.sequencial_categoria_entrada"
         " AND c.utiliza_permissao_usuario NOT IN (0, 1)",
         1, 1000},
        {"items where the note's discount is the item's own and not shared out",
         "SELECT COUNT(*) FROM korva_mat.nota_entrada n, korva_mat.item_entrada i"
         " WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada AND n.valor_desconto <> 0"
         " AND i.valor_desconto_item = n.valor_desconto AND COALESCE(i.desconto_nota, 0) = 0",
         1, 1000},
        {"notes whose discount is shared out over their items",
         "SELECT COUNT(*) FROM (SELECT n.sequencial_nota_entrada FROM korva_mat.nota_entrada n,"
         " korva_mat.item_entrada i WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada"
         " GROUP BY n.sequencial_nota_entrada, n.valor_desconto"
         " HAVING SUM(COALESCE(i.desconto_nota, 0)) = n.valor_desconto AND n.valor_desconto > 0) t",
         1, 1000},
        {"items with IPI, ICMS ST, freight and accessory expenses",
         "SELECT COUNT(*) FROM korva_mat.item_entrada WHERE valor_ipi > 0 AND valor_icms_st > 0"
         " AND valor_frete > 0 AND despesas_acessorias > 0",
         1, 1000},
        {"items of each purchase kind", "SELECT COUNT(DISTINCT aplicacao_direta) FROM korva_mat.item_entrada", 2, 2},
        {"pending inconsistencies", "SELECT COUNT(*) FROM korva_fis.inconsistencia_pendente", 3, 3},
        {"error messages", "SELECT COUNT(*) FROM korva.mensagem_erro", 1, 100},
        {"users with permissions", "SELECT COUNT(DISTINCT usuario) FROM korva.usuario_empresa", 3, 3},
    };
    for (const auto &check : checks) {
        // A null result reads as 0 and fails as well, since no lower bound is below 1.
        const qint64 found = adminValue(check.sql).toLongLong();
        EXPECT_GE(found, check.atLeast) << check.what;
        EXPECT_LE(found, check.atMost) << check.what;
    }

    // The apostrophe and the accents check that quoting and encoding hold on the way into the
    // table and back.
    EXPECT_EQ(adminValue("SELECT razao_social FROM korva_mat.fornecedor WHERE codigo_fornecedor = 1").toString(),
              QString::fromUtf8("D'ÁVILA COMÉRCIO DE FERRAGENS LTDA"));
    for (int company = 1; company <= 5; ++company) {
        const QByteArray logo =
            adminValue(QString("SELECT logotipo FROM korva_fis.empresa WHERE codigo_empresa = %1").arg(company))
                .toByteArray();
        // QByteArray treats null and empty as equal, so company 4 passes whether its column holds
        // NULL or no bytes.
        EXPECT_EQ(logo, standin::DemoGenerator::logo(company)) << company;
        // The leading "BM" marks a bitmap file; decoding it as well shows that the rest of the
        // data is usable.
        const bool bitmap = logo.startsWith("BM") && !QImage::fromData(logo, "BMP").isNull();
        EXPECT_EQ(bitmap, company <= 3) << company;
    }
    // Tells apart the two companies without a bitmap: 4 has no logo at all, 5 has an image in
    // another format.
    EXPECT_TRUE(standin::DemoGenerator::logo(4).isEmpty());
    EXPECT_TRUE(standin::DemoGenerator::logo(5).startsWith("\x89PNG"));
}

// Covers DemoDataTest only; GeneratorTest above takes no parameter.
KORVA_STANDIN_ENGINES(DemoDataTest);

} // namespace
