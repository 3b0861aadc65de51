#include "StandInTest.h"

#include "platform/core/Error.h"
#include "report/AnaliticoSql.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace korva;
using korva::standin::Content;
using korva::test::StandInTest;

namespace {

// Points the installation settings at a file of the test's own for as long as it lives.
class SettingsFile {
public:
    explicit SettingsFile(const QString &rolePassword)
    {
        m_path = m_dir.filePath("korva.ini");
        QFile file(m_path);
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[database]\n");
        if (!rolePassword.isEmpty())
            file.write("role_password=" + rolePassword.toUtf8() + "\n");
        // Closing flushes the buffered text, so the whole file is on disk before the variable
        // points to it.
        file.close();
        qputenv("KORVA_SETTINGS", m_path.toLocal8Bit());
    }
    // The variable is removed, not put back to an earlier value, so two of these must not overlap
    // in one process.
    ~SettingsFile() { qunsetenv("KORVA_SETTINGS"); }

private:
    // Owns the directory and deletes it together with the file, so m_path is good only as long as
    // this object lives.
    QTemporaryDir m_dir;
    QString m_path;
};

// The empty subclass gives these tests a suite name of their own, which the engine instantiation
// at the end refers to.
class CreateTest : public StandInTest {};

// Content::Empty still creates the whole schema and leaves out only the rows. The names are
// compared as an ordered list, so an added, missing or moved table fails here and the list has to
// follow.
TEST_P(CreateTest, EmptyStandInHasEveryTableWithoutRows)
{
    // Braces, because settings(QString()) in round brackets would declare a function. With no
    // password in the settings korva.papel gets no row, which its zero count below needs.
    SettingsFile settings{QString()};
    createStandIn(Content::Empty);
    QStringList names;
    for (const standin::TableCount &count : standin::tableCounts(*admin)) {
        names << count.table;
        EXPECT_EQ(count.rows, 0) << count.table.toStdString();
    }
    EXPECT_EQ(names, QStringList({"korva.korva_session",
                                  "korva.config_korva",
                                  "korva.usuario_empresa",
                                  "korva.mensagem_erro",
                                  "korva.desvio_relogio",
                                  "korva.papel",
                                  "korva_fis.empresa",
                                  "korva_fis.modelo_documento_efd",
                                  "korva_fis.inconsistencia_contabilizacao",
                                  "korva_fis.inconsistencia_pendente",
                                  "korva_fin.indice",
                                  "korva_mat.fornecedor",
                                  "korva_mat.familia",
                                  "korva_mat.grupo",
                                  "korva_mat.material",
                                  "korva_mat.categoria_nota_entrada",
                                  "korva_mat.categoria_entrada_usuario",
                                  "korva_mat.nota_entrada",
                                  "korva_mat.item_entrada",
                                  "korva_mat.objeto_custo_item_entrada"}));
}

// Follows the password from the settings to its stored form: creation reports it as set,
// korva.papel holds the hexadecimal SHA-256 of its UTF-8 bytes, and an ordinary user enables the
// role with the clear text.
TEST_P(CreateTest, RolePasswordComesFromTheInstallationSettingsAsADigest)
{
    // The clock makes it differ from run to run. It is letters and digits only, so it can stand
    // without quotes after IDENTIFIED BY below.
    const QString password = "PAPEL" + QString::number(QDateTime::currentMSecsSinceEpoch());
    SettingsFile settings(password);
    // Server and session are opened step by step here, so that the result of create, with
    // rolePasswordSet, can be checked.
    server = korva::test::freshServer(GetParam());
    admin = db::Session::open(server.address, server.adminUser, server.adminPassword, "admin");
    EXPECT_TRUE(standin::create(*admin, Content::Empty).rolePasswordSet);
    EXPECT_EQ(adminValue("SELECT senha_sha256 FROM korva.papel WHERE nome = 'KORVA_USER'").toString(),
              QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
    // The user starts from the clear text while the table holds a digest, so this also checks that
    // setting and enabling hash the password alike.
    db::Session &maria = connect("maria", "MARIA");
    EXPECT_NO_THROW(maria.exec("SET ROLE KORVA_USER IDENTIFIED BY " + password));
}

// Without the role_password key creation still succeeds. It reports the password as not set and
// adds no row, rather than a row with a digest of nothing.
TEST_P(CreateTest, WithoutARolePasswordThePapelTableStaysEmpty)
{
    SettingsFile settings{QString()};
    server = korva::test::freshServer(GetParam());
    admin = db::Session::open(server.address, server.adminUser, server.adminPassword, "admin");
    EXPECT_FALSE(standin::create(*admin, Content::Empty).rolePasswordSet);
    EXPECT_EQ(adminCount("korva.papel"), 0);
}

// A second creation has to fail. It asks for other content than the first, so a silent replacement
// would show: Content::Empty would take the items from 50 to 0.
TEST_P(CreateTest, CreatingAgainFailsAndKeepsWhatIsThere)
{
    createStandIn(Content::Scale, 50);
    EXPECT_THROW(standin::create(*admin, Content::Empty), DatabaseError);
    EXPECT_EQ(adminCount("korva_mat.item_entrada"), 50);
    EXPECT_EQ(adminCount("korva.usuario_empresa"), 9);
}

// The module's own statements (its Oracle text, through the adapter), run by an ordinary
// user on the demo: every table, column and server object they name must be there, and the
// user must be allowed to use them.
TEST_P(CreateTest, ModuleStatementsRunOnTheDemoAsAnOrdinaryUser)
{
    createStandIn(Content::Demo);
    // The first argument is the alias the queries below name, the second the login they run under.
    connect("maria", "MARIA");
    using Bind = std::function<void(db::Query &)>;
    // An empty function, for statements without parameters. The loop tests for it, since calling
    // an empty std::function throws.
    const Bind none;
    // The returned lambda captures by copy, because it runs in the loop long after this helper's
    // arguments are gone. The copied pointers refer to string literals, which last as long as the
    // program.
    const auto text = [](const char *name, const char *value) {
        return [=](db::Query &q) { q.paramByName(name).setText(value); };
    };
    const auto number = [](const char *name, double value) {
        return [=](db::Query &q) { q.paramByName(name).setFloat(value); };
    };
    // The SQL stays a list of lines, the form setSql takes. In the group lookup, decode(0, 0,
    // codigo_familia, 0) yields the row's own codigo_familia, so the condition drops no group that
    // has one.
    const struct {
        QStringList sql;
        Bind bind;
        // Has to match the statement: it picks open for one that returns rows and execSql for one
        // that does not.
        bool select;
    } statements[] = {
        {{"select * from korva.korva_session where name like '*BDE*%' order by n_value"}, none, true},
        {{"delete korva.korva_session where name like '*BDE*%'"}, none, false},
        {{"BEGIN KORVA.SET_NLS_PARAMETERS; END;"}, none, false},
        {{"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"}, number("empresa", 1), false},
        {{"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"}, number("empresa", 1), true},
        {{"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"}, none, true},
        {{"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"}, none, true},
        {{"SELECT SYSDATE \"Data\" FROM DUAL"}, none, true},
        {report::sql::pesquisaFornecedor(), text("wordsearch", "%A%"), true},
        {report::sql::pesquisaFamilia(), text("wordsearch", "%"), true},
        {report::sql::pesquisaGrupo(),
         [](db::Query &q) {
             // LIKE '%' lets any name through that is not null, so the statement is tried without
             // depending on a particular row.
             q.paramByName("wordsearch").setText("%");
             q.paramByName("Familia").setFloat(0);
         },
         true},
        {report::sql::pesquisaMaterial(),
         [](db::Query &q) {
             q.paramByName("wordsearch").setText("%");
             // Bound as integers, while the group search above binds its family as a float, so
             // both ways of passing a code are tried.
             q.paramByName("codigo_familia").setInteger(1);
             q.paramByName("codigo_grupo").setInteger(0);
         },
         true},
        {report::sql::pesquisaCategoria(), text("wordsearch", "%"), true},
        {{report::sql::pesquisaMoeda()}, none, true},
        {{"SELECT UTILIZA_PERMISSAO_USUARIO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = "
          ":1"},
         text("1", "3"),
         true},
        {{"SELECT Descricao FROM Korva_Mat.Categoria_Nota_Entrada WHERE sequencial_categoria_entrada  = :1"},
         text("1", "3"),
         true},
        {{"SELECT Nome FROM KORVA_MAT.Grupo WHERE Codigo_Grupo = :1",
          "AND (codigo_familia = decode(0, 0, codigo_familia, 0))"},
         text("1", "2"),
         true},
        {{"SELECT DESCRICAO FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = :1"}, text("1", "2"), true},
        {{"select sequencial_categoria_entrada from korva_mat.categoria_entrada_usuario ",
          " where sequencial_categoria_entrada = :sequencial_categoria_entrada and usuario = USER "},
         number("sequencial_categoria_entrada", 3),
         true},
        {report::sql::cifras(), none, true},
        {report::sql::contasRelatorio(),
         [](db::Query &q) {
             q.paramByName("SQ_NOTA").setFloat(1);
             q.paramByName("EMPRESA").setFloat(1);
         },
         true},
        {report::sql::contasRelatorioNotas(3),
         [](db::Query &q) {
             // The argument 3 above and these three names belong together: change one and the
             // other has to follow.
             for (const char *nota : {"N1", "N2", "N3"})
                 q.paramByName(nota).setInteger(1);
             q.paramByName("EMPRESA").setFloat(1);
         },
         true},
        {report::sql::empresas(), none, true},
        // The lookups' wrapped forms: a search line between the markers, a title click's order.
        {{"SELECT * FROM (",
          " Select Codigo_Fornecedor \"Código\", Razao_Social \"Nome\"  \r\n    FROM KORVA_MAT.Fornecedor", ")",
          "/* Clausula WHERE */", "WHERE Upper(\"Nome\") LIKE '%D''ÁVILA%' ", "/* Clausula ORDER BY */",
          "ORDER BY \"Código\""},
         none,
         true},
        {{"SELECT T.*  FROM (", "SELECT I.CODIGO_INDICE \"Código\", I.DESCRICAO \"Descrição\" FROM KORVA_FIN.INDICE I",
          ") T ", "/* Clausula WHERE */", "WHERE \"Descrição\" <> 'x; -- /* ' ", "/* Clausula ORDER BY */"},
         none,
         true},
        {{" Select Codigo_Familia \"Código\", Nome \"Família\"  ", "    FROM KORVA_MAT.Familia ",
          " where Nome like :wordsearch order by \"Código\" DESC /* ORDER DESC */"},
         text("wordsearch", "%"),
         true},
        {{"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"}, text("1", "ORA-00001: x"), true},
        {{"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"}, none, false},
        {{"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
          "  from korva_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie", " "},
         none,
         true},
        {{"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
          "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"},
         none,
         false},
    };
    // A new query for each statement keeps text and parameters from carrying over. The order of
    // the table counts, since some entries write: grava_inconsistencia runs before the select on
    // its target table, and the block that empties it comes last.
    for (const auto &statement : statements) {
        db::Query q("maria");
        q.setSql(statement.sql);
        if (statement.bind)
            statement.bind(q);
        // A failure is recorded with its SQL and the loop goes on, so one run lists the statements
        // an engine refuses. A select passes once it opens, even with no rows.
        try {
            if (statement.select)
                q.open();
            else
                q.execSql();
        } catch (const Error &e) {
            ADD_FAILURE() << statement.sql.join(" ").toStdString() << "\n  " << e.what();
        }
    }
}

// The module's report query, on the demo data.
TEST_P(CreateTest, ReportQueryRunsOnTheDemoWithItsEdgeCases)
{
    createStandIn(Content::Demo);
    connect("maria", "MARIA");
    db::Query q("maria");
    // The << appends the lines of ordenacao(3) behind the report's own, and both run as one
    // statement.
    q.setSql(report::sql::relatorio() << report::sql::ordenacao(3));
    q.paramByName("dt_inicial").setDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    q.paramByName("dt_final").setDate(QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
    // Zero leaves a filter open: with codigo_empresa and sequencial_categoria_entrada at 0, the
    // checks below still find three companies and three categories.
    for (const char *code : {"codigo_empresa", "material", "familia", "grupo", "codigo_fornecedor",
                             "sequencial_categoria_entrada", "codigo_indice"})
        q.paramByName(code).setFloat(0);
    q.paramByName("aplicacao_direta").setInteger(2);
    q.open();
    // ASSERT, because without rows the loop would do nothing and the later checks would fail
    // without showing why.
    ASSERT_GT(q.recordCount(), 100);

    // MARIA: companies 1, 2 and 4; the per-user category 3 but not 4; never category 5.
    QSet<qint64> notes, categories;
    // Both flags stay true once a row has shown the case, since it has to occur somewhere and not
    // on every row.
    bool noSymbol = false;
    bool ruleCase = false;
    double total = 0;
    for (; !q.eof(); q.next()) {
        notes.insert(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger());
        // The category's number is the text before the first blank of its description. A
        // description without a leading number would give 0 and fail the comparison below.
        categories.insert(q.fieldByName("DESCRICAO_CATEGORIA").asString().section(' ', 0, 0).toLongLong());
        // The demo holds notes stored without a codigo_indice, yet no row of the report may show
        // it as null.
        EXPECT_FALSE(q.fieldByName("CODIGO_INDICE").isNull());
        noSymbol = noSymbol || q.fieldByName("CIFRA").isNull();
        total += q.fieldByName("TOTAL").asFloat();
        // Off the rule's case the goods value is the stored one, unit price times quantity.
        ruleCase = ruleCase || std::abs(q.fieldByName("VALOR_MERCADORIA").asFloat() -
                                        q.fieldByName("VALOR_TOTAL_ITEM").asFloat()) > 0.5;
    }
    // Comparing whole sets works both ways: a category MARIA should see but does not fails, and so
    // does one she should not see.
    EXPECT_EQ(categories, QSet<qint64>({1, 2, 3}));
    EXPECT_TRUE(noSymbol) << "no note of an index without a symbol or without a row";
    EXPECT_TRUE(ruleCase) << "no item where the note's discount equals its own";
    // The loop has run past the last row, so the query goes back before TOTAL_GERAL is read. The
    // tolerance of 0.01 takes up the rounding from adding many doubles.
    q.first();
    EXPECT_NEAR(q.fieldByName("TOTAL_GERAL").asFloat(), total, 0.01);

    // Looks up the companies of the reported notes as administrator. The set holds a note once
    // even if the report shows it on several rows, and it is not empty after the ASSERT above, so
    // IN gets at least one number.
    const QVariant companies = adminValue(
        "SELECT COUNT(DISTINCT codigo_empresa) FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada IN (" +
        [&] {
            QStringList list;
            for (qint64 n : notes)
                list << QString::number(n);
            return list.join(',');
        }() +
        ")");
    EXPECT_EQ(companies.toLongLong(), 3);
}

// Supplies the engines; without it the TEST_P cases above would have no parameter to run with.
KORVA_STANDIN_ENGINES(CreateTest);

} // namespace
