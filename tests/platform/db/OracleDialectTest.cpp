/*
 * Pins down how adaptToDialect turns Oracle SQL text into what SQLite and PostgreSQL are sent, and
 * that for Oracle the same text comes back as it stands. Most tests are tables of input and
 * expected text, run through expectAdapted or expectRewrites, which compare whole statements
 * character by character, so spacing, letter case and comments in the expected text matter.
 * Refused statements go through refusal, which turns the thrown UnsupportedSqlError into its
 * message so that a test can look for the named construct. The report query is too long to spell
 * out and is checked by the fragments it must hold or must have lost. SET ROLE is tested apart,
 * because its role and password must leave the text and come back as bound values.
 */
#include "platform/db/OracleDialect.h"
#include "platform/core/Error.h"
#include "report/AnaliticoSql.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace korva;
using namespace korva::db;

namespace {

// A statement as the query component sends it: each line ended by CR LF.
QString lines(std::initializer_list<const char *> textLines)
{
    // The last line gets its line end too: lines({"a", "b"}) gives "a\r\nb\r\n". Expected texts
    // built with the same helper therefore also check that the adapter keeps the final CR LF of a
    // plain statement.
    QString text;
    // The literals hold accented letters such as those in "Código", so they are decoded as UTF-8
    // here; a Latin-1 conversion would turn each such letter into two wrong characters.
    for (const char *line : textLines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}

// An empty list works as the mark for "same as the input", so a case cannot use this table to
// expect no statements at all.
const QStringList kUnchanged;

// The table rows fill these fields by position, so their order must stay as it is. The expected
// results are lists because a BEGIN ... END block can yield several statements: the
// zera_inconsistencia block gives a SELECT for the call and then a DELETE.
struct StatementCase {
    const char *name;
    QString oracle;
    QStringList sqlite;   // kUnchanged: the Oracle text as it stands
    QStringList postgres; // likewise
};

// Runs one case through the three dialects. The checks are EXPECT and not ASSERT, so a mismatch on
// one engine does not hide the results of the others, and the case name is added to each failure.
void expectAdapted(const StatementCase &c)
{
    // Puts the input in place of the kUnchanged mark, as a list of one statement. SQLite output is
    // upper-cased outside quotes, comments and parameter names, so on this side the mark fits only
    // inputs already written in capitals, such as Q_ContasRelatorio.
    const QStringList sqlite = c.sqlite.isEmpty() ? QStringList{c.oracle} : c.sqlite;
    // PostgreSQL output keeps the spelling of names and keywords, so the mark also fits mixed-case
    // inputs here, as long as no construct in them needs a rewrite.
    const QStringList postgres = c.postgres.isEmpty() ? QStringList{c.oracle} : c.postgres;
    EXPECT_EQ(adaptToDialect(c.oracle, Dialect::SQLite).statements, sqlite) << c.name;
    EXPECT_EQ(adaptToDialect(c.oracle, Dialect::PostgreSQL).statements, postgres) << c.name;
    // For Oracle a block is not split: the two-step zera_inconsistencia block must come back as a
    // single statement, with its END; and its line end.
    EXPECT_EQ(adaptToDialect(c.oracle, Dialect::Oracle).statements, QStringList{c.oracle}) << c.name;
}

// The failure text of a statement the adapter refuses ("" when it does not).
QString refusal(const char *sql, Dialect dialect)
{
    // Only UnsupportedSqlError counts as a refusal. Another kind of exception leaves this function
    // and makes the calling test fail instead of being taken for a failure text.
    try {
        // The adapted statements are dropped on purpose; callers of refusal want to know only
        // whether the call throws and with which message.
        adaptToDialect(QString::fromUtf8(sql), dialect);
    } catch (const UnsupportedSqlError &e) {
        return e.message();
    }
    // An accepted statement gives an empty text, which contains none of the fragments looked for.
    // A check that a message contains something thus also proves that the statement was refused,
    // while a check that it does not contain something proves nothing on its own.
    return {};
}

} // namespace

// GoogleTest finds PrintTo by the namespace of the argument's type. QString is a global type, so
// this overload has to stay outside the unnamed namespace above, where that lookup would not see
// it. The quotes show leading and trailing spaces in a failure report.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Prints one statement per line, so a report shows at once whether the number of statements
// differs or only their text. An empty list comes out as "[ ]".
void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (const QString &s : list)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " ]";
}

// Every fixed statement of the module, verbatim.
TEST(OracleDialect, ModuleStatements)
{
    // The rows share some rules. SQLite text is upper-cased, but quoted names, literals, comments
    // and parameters such as :Familia keep their case. A three-part name becomes a call:
    // KORVA.PKG_KORVA.GET_EMPRESA turns into KORVA__PKG_KORVA__GET_EMPRESA() on SQLite and
    // korva.pkg_korva__get_empresa() on PostgreSQL, which keeps the schema dot. Table names keep
    // their dot on both. FROM DUAL disappears, and on PostgreSQL a sub-select in FROM without an
    // alias gets one, korva_q1, while one that has its own, like T, keeps it.
    const StatementCase cases[] = {
        {"LerParametrosSessao, reading the session rows",
         lines({"select * from korva.korva_session where name like '*BDE*%' order by n_value"}),
         {lines({"SELECT * FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%' ORDER BY N_VALUE"})},
         kUnchanged},
        {"LerParametrosSessao, deleting the rows read",
         lines({"delete korva.korva_session where name like '*BDE*%'"}),
         {lines({"DELETE FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'"})},
         {lines({"delete FROM korva.korva_session where name like '*BDE*%'"})}},
        {"Database1AfterConnect, NLS parameters",
         lines({"BEGIN KORVA.SET_NLS_PARAMETERS; END;"}),
         {"SELECT KORVA__SET_NLS_PARAMETERS()"},
         {"SELECT KORVA.SET_NLS_PARAMETERS()"}},
        {"SetEmpresa",
         lines({"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"}),
         {"SELECT KORVA__PKG_KORVA__SET_EMPRESA(:empresa)"},
         {"SELECT korva.pkg_korva__set_empresa(:empresa)"}},
        {"Database1AfterConnect, role",
         lines({"SET ROLE KORVA_USER IDENTIFIED BY TESTPASSWORD00000000000000001"}),
         {"SELECT ORA_SET_ROLE(:role, :password)"},
         {"SELECT public.ora_set_role(:role, :password)"}},
        {"NomeEmpresa",
         lines({"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"}),
         {lines({"SELECT RAZAO_SOCIAL NOME FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA=:empresa"})},
         kUnchanged},
        {"LogotipoEmpresa",
         lines({
             "SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA",
             " WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA",
         }),
         {lines({
             "SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA",
             " WHERE CODIGO_EMPRESA = KORVA__PKG_KORVA__GET_EMPRESA()",
         })},
         {lines({
             "SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA",
             " WHERE CODIGO_EMPRESA = korva.pkg_korva__get_empresa()",
         })}},
        {"BuscaValor, group with family condition",
         lines({
             "SELECT Nome FROM KORVA_MAT.Grupo WHERE Codigo_Grupo = :1",
             "AND (codigo_familia = decode(3, 0, codigo_familia, 3))",
         }),
         {lines({
             "SELECT NOME FROM KORVA_MAT.GRUPO WHERE CODIGO_GRUPO = :1",
             "AND (CODIGO_FAMILIA = CASE WHEN (3) IS (0) THEN (CODIGO_FAMILIA) ELSE (3) END)",
         })},
         {lines({
             "SELECT Nome FROM KORVA_MAT.Grupo WHERE Codigo_Grupo = :1",
             "AND (codigo_familia = CASE WHEN (3) IS NOT DISTINCT FROM (0) THEN (codigo_familia) ELSE (3) END)",
         })}},
        {"BuscaValor, material with group and family conditions",
         lines({
             "SELECT Nome FROM KORVA_MAT.Material WHERE Codigo_Material = :1",
             "AND ( codigo_grupo = decode(2,0,codigo_grupo,2) and  codigo_familia = decode(1,0,codigo_familia,1))",
         }),
         {lines({
             "SELECT NOME FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :1",
             "AND ( CODIGO_GRUPO = CASE WHEN (2) IS (0) THEN (CODIGO_GRUPO) ELSE (2) END AND  CODIGO_FAMILIA = CASE "
             "WHEN (1) IS (0) THEN (CODIGO_FAMILIA) ELSE (1) END)",
         })},
         {lines({
             "SELECT Nome FROM KORVA_MAT.Material WHERE Codigo_Material = :1",
             "AND ( codigo_grupo = CASE WHEN (2) IS NOT DISTINCT FROM (0) THEN (codigo_grupo) ELSE (2) END and  "
             "codigo_familia = CASE WHEN (1) IS NOT DISTINCT FROM (0) THEN (codigo_familia) ELSE (1) END)",
         })}},
        {"BuscaValor, category description",
         lines({"SELECT Descricao FROM Korva_Mat.Categoria_Nota_Entrada WHERE sequencial_categoria_entrada  = :1"}),
         {lines({"SELECT DESCRICAO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA  = :1"})},
         kUnchanged},
        {"EmpresaAtual",
         lines({"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"}),
         {lines({"SELECT KORVA__PKG_KORVA__GET_EMPRESA() EMPRESA"})},
         {lines({"select korva.pkg_korva__get_empresa() EMPRESA"})}},
        {"DataHoraServidor",
         lines({"SELECT SYSDATE \"Data\" FROM DUAL"}),
         {lines({"SELECT ORA_SYSDATE() \"Data\""})},
         {lines({"SELECT public.ora_sysdate() \"Data\""})}},
        {"qryCifras",
         lines({
             "SELECT C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2, C.CODIGO_PAIS_EMPRESA,",
             "              IMN.CIFRA CIFRA_NACIONAL, IME1.CIFRA CIFRA_ESTRANGEIRA1, IME2.CIFRA CIFRA_ESTRANGEIRA2",
             "  FROM KORVA.CONFIG_KORVA C",
             "       ,KORVA_FIN.INDICE IMN",
             "       ,KORVA_FIN.INDICE IME1",
             "       ,KORVA_FIN.INDICE IME2",
             " WHERE C.MOEDA_NACIONAL = IMN.CODIGO_INDICE(+)",
             "   AND C.MOEDA_ESTRANGEIRA1 = IME1.CODIGO_INDICE(+)",
             "   AND C.MOEDA_ESTRANGEIRA2 = IME2.CODIGO_INDICE(+)",
             "   AND ROWNUM = 1",
         }),
         {lines({
             "SELECT C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2, C.CODIGO_PAIS_EMPRESA,",
             "              IMN.CIFRA CIFRA_NACIONAL, IME1.CIFRA CIFRA_ESTRANGEIRA1, IME2.CIFRA CIFRA_ESTRANGEIRA2",
             "  FROM KORVA.CONFIG_KORVA C",
             "       LEFT JOIN KORVA_FIN.INDICE IMN ON C.MOEDA_NACIONAL = IMN.CODIGO_INDICE",
             "       LEFT JOIN KORVA_FIN.INDICE IME1 ON C.MOEDA_ESTRANGEIRA1 = IME1.CODIGO_INDICE",
             "       LEFT JOIN KORVA_FIN.INDICE IME2 ON C.MOEDA_ESTRANGEIRA2 = IME2.CODIGO_INDICE LIMIT 1",
         })},
         {lines({
             "SELECT C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2, C.CODIGO_PAIS_EMPRESA,",
             "              IMN.CIFRA CIFRA_NACIONAL, IME1.CIFRA CIFRA_ESTRANGEIRA1, IME2.CIFRA CIFRA_ESTRANGEIRA2",
             "  FROM KORVA.CONFIG_KORVA C",
             "       LEFT JOIN KORVA_FIN.INDICE IMN ON C.MOEDA_NACIONAL = IMN.CODIGO_INDICE",
             "       LEFT JOIN KORVA_FIN.INDICE IME1 ON C.MOEDA_ESTRANGEIRA1 = IME1.CODIGO_INDICE",
             "       LEFT JOIN KORVA_FIN.INDICE IME2 ON C.MOEDA_ESTRANGEIRA2 = IME2.CODIGO_INDICE LIMIT 1",
         })}},
        {"Q_ContasRelatorio",
         lines({
             "SELECT OCIE.CODIGO_EMPENHO CONTAS,",
             "       OCIE.SEQUENCIAL_NOTA_ENTRADA SQ_ITEM_NOTA,  ",
             "       NE.SEQUENCIAL_NOTA_ENTRADA SQ_NOTA_ENTRADA,",
             "       NE.CODIGO_EMPRESA",
             "       ",
             "FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA OCIE,",
             "     KORVA_MAT.NOTA_ENTRADA NE,",
             "     KORVA_FIS.EMPRESA EMP",
             "     ",
             "     WHERE NE.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA ",
             "     AND   OCIE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA",
             "     AND   NE.SEQUENCIAL_NOTA_ENTRADA   = :SQ_NOTA",
             "     AND   NE.CODIGO_EMPRESA = :EMPRESA",
         }),
         kUnchanged, kUnchanged},
        {"Q_Empresa",
         lines({
             "select /*PRG# 6247*/ * from(",
             "select codigo_empresa,",
             "       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social",
             "from korva_fis.empresa",
             "where KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1",
             "union all",
             "select 0, '<Todas>' from dual",
             ")order by razao_social",
         }),
         {lines({
             "SELECT /*PRG# 6247*/ * FROM(",
             "SELECT CODIGO_EMPRESA,",
             "       '('||(CASE WHEN (CODIGO_EMPRESA) IS NULL THEN NULL WHEN ABS(ROUND((CODIGO_EMPRESA))) >= 100 THEN "
             "'###' ELSE PRINTF('%s%02d', CASE WHEN ROUND((CODIGO_EMPRESA)) < 0 THEN '-' ELSE ' ' END, "
             "ABS(ROUND((CODIGO_EMPRESA)))) END)||') '||RAZAO_SOCIAL RAZAO_SOCIAL",
             "FROM KORVA_FIS.EMPRESA",
             "WHERE KORVA__PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1",
             "UNION ALL",
             "SELECT 0, '<Todas>'",
             ")ORDER BY RAZAO_SOCIAL",
         })},
         {lines({
             "select /*PRG# 6247*/ * from(",
             "select codigo_empresa,",
             "       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social",
             "from korva_fis.empresa",
             "where KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1",
             "union all",
             "select 0, '<Todas>'",
             ") korva_q1 order by razao_social",
         })}},
        {"b_fornecedor lookup",
         lines({
             " Select Codigo_Fornecedor \"Código\", Razao_Social \"Nome\"  ",
             "    FROM KORVA_MAT.Fornecedor                       ",
             "        WHERE Razao_Social like :wordsearch              ",
         }),
         {lines({
             " SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome\"  ",
             "    FROM KORVA_MAT.FORNECEDOR                       ",
             "        WHERE RAZAO_SOCIAL LIKE :wordsearch              ",
         })},
         kUnchanged},
        {"b_familia lookup",
         lines({
             " Select Codigo_Familia \"Código\", Nome \"Família\"  ",
             "    FROM KORVA_MAT.Familia                       ",
             "        WHERE Nome like :wordsearch              ",
         }),
         {lines({
             " SELECT CODIGO_FAMILIA \"Código\", NOME \"Família\"  ",
             "    FROM KORVA_MAT.FAMILIA                       ",
             "        WHERE NOME LIKE :wordsearch              ",
         })},
         kUnchanged},
        {"b_grupo lookup",
         lines({
             " Select Codigo_Grupo \"Código\", Nome \"Grupo\"                                           ",
             "   FROM KORVA_MAT.Grupo                                            ",
             " WHERE Nome like :wordsearch                                                          ",
             "   AND Codigo_Familia = Decode(:Familia, 0, Codigo_Familia, :Familia)  ",
         }),
         {lines({
             " SELECT CODIGO_GRUPO \"Código\", NOME \"Grupo\"                                           ",
             "   FROM KORVA_MAT.GRUPO                                            ",
             " WHERE NOME LIKE :wordsearch                                                          ",
             "   AND CODIGO_FAMILIA = CASE WHEN (:Familia) IS (0) THEN (CODIGO_FAMILIA) ELSE (:Familia) END  ",
         })},
         {lines({
             " Select Codigo_Grupo \"Código\", Nome \"Grupo\"                                           ",
             "   FROM KORVA_MAT.Grupo                                            ",
             " WHERE Nome like :wordsearch                                                          ",
             "   AND Codigo_Familia = CASE WHEN (:Familia) IS NOT DISTINCT FROM (0) THEN (Codigo_Familia) ELSE "
             "(:Familia) END  ",
         })}},
        {"b_material lookup",
         lines({
             " Select Codigo_Material \"Código\", Nome \"Material\"                                      ",
             "   FROM KORVA_MAT.Material",
             " WHERE Nome like :wordsearch                                                           ",
             "   AND Codigo_Familia = Decode(:codigo_familia, 0, Codigo_Familia, :codigo_familia)  ",
             "   AND Codigo_Grupo = Decode(:codigo_grupo, 0, Codigo_Grupo, :codigo_grupo) ",
         }),
         {lines({
             " SELECT CODIGO_MATERIAL \"Código\", NOME \"Material\"                                      ",
             "   FROM KORVA_MAT.MATERIAL",
             " WHERE NOME LIKE :wordsearch                                                           ",
             "   AND CODIGO_FAMILIA = CASE WHEN (:codigo_familia) IS (0) THEN (CODIGO_FAMILIA) ELSE (:codigo_familia) "
             "END  ",
             "   AND CODIGO_GRUPO = CASE WHEN (:codigo_grupo) IS (0) THEN (CODIGO_GRUPO) ELSE (:codigo_grupo) END ",
         })},
         {lines({
             " Select Codigo_Material \"Código\", Nome \"Material\"                                      ",
             "   FROM KORVA_MAT.Material",
             " WHERE Nome like :wordsearch                                                           ",
             "   AND Codigo_Familia = CASE WHEN (:codigo_familia) IS NOT DISTINCT FROM (0) THEN (Codigo_Familia) ELSE "
             "(:codigo_familia) END  ",
             "   AND Codigo_Grupo = CASE WHEN (:codigo_grupo) IS NOT DISTINCT FROM (0) THEN (Codigo_Grupo) ELSE "
             "(:codigo_grupo) END ",
         })}},
        {"b_objeto_custo lookup",
         lines({
             " Select sequencial_categoria_entrada  \"Código\", Descricao \"Descrição\"          ",
             "   FROM Korva_Mat.Categoria_Nota_Entrada",
             " WHERE Descricao like :wordsearch                                                           ",
         }),
         {lines({
             " SELECT SEQUENCIAL_CATEGORIA_ENTRADA  \"Código\", DESCRICAO \"Descrição\"          ",
             "   FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA",
             " WHERE DESCRICAO LIKE :wordsearch                                                           ",
         })},
         kUnchanged},
        {"btnMoeda lookup",
         lines(
             {"SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        "}),
         kUnchanged, kUnchanged},
        {"Edit_CategoriaExit permission",
         lines({
             "select sequencial_categoria_entrada from korva_mat.categoria_entrada_usuario ",
             " where sequencial_categoria_entrada = :sequencial_categoria_entrada and usuario = USER ",
         }),
         {lines({
             "SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.CATEGORIA_ENTRADA_USUARIO ",
             " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada AND USUARIO = ORA_USER() ",
         })},
         {lines({
             "select sequencial_categoria_entrada from korva_mat.categoria_entrada_usuario ",
             " where sequencial_categoria_entrada = :sequencial_categoria_entrada and usuario = public.ora_user() ",
         })}},
        {"F_PesquisaGlobal5 search",
         lines({
             "SELECT * FROM (",
             "SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        ",
             ")",
             "/* Clausula WHERE */",
             "WHERE Upper(\"Descrição\") LIKE '%D''ÁVILA%' ",
             "/* Clausula ORDER BY */",
             "ORDER BY \"Código\"",
         }),
         {lines({
             "SELECT * FROM (",
             "SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        ",
             ")",
             "/* Clausula WHERE */",
             "WHERE UPPER(\"Descrição\") LIKE '%D''ÁVILA%' ",
             "/* Clausula ORDER BY */",
             "ORDER BY \"Código\"",
         })},
         {lines({
             "SELECT * FROM (",
             "SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        ",
             ") korva_q1",
             "/* Clausula WHERE */",
             "WHERE Upper(\"Descrição\") LIKE '%D''ÁVILA%' ",
             "/* Clausula ORDER BY */",
             "ORDER BY \"Código\"",
         })}},
        {"F_PesquisaGlobal5 with an order field",
         lines({
             "SELECT * FROM (",
             "SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        ",
             ")",
             "/* Clausula WHERE */",
             "/* Clausula ORDER BY */",
             "ORDER BY \"Código\"",
         }),
         kUnchanged,
         {lines({
             "SELECT * FROM (",
             "SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        ",
             ") korva_q1",
             "/* Clausula WHERE */",
             "/* Clausula ORDER BY */",
             "ORDER BY \"Código\"",
         })}},
        {"F_PesquisaGlobal5Report search with the active flag",
         lines({
             "SELECT T.*  FROM (",
             "SELECT 0 SEL, Codigo_Fornecedor \"Código\", Razao_Social \"Nome\", Ativo FROM KORVA_MAT.Fornecedor",
             ") T ",
             "/* Clausula WHERE */",
             "WHERE Upper(\"Nome\") LIKE '%D''ÁVILA%' ",
             "/* Clausula ORDER BY */",
             " AND ATIVO = 1 ",
         }),
         {lines({
             "SELECT T.*  FROM (",
             "SELECT 0 SEL, CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome\", ATIVO FROM KORVA_MAT.FORNECEDOR",
             ") T ",
             "/* Clausula WHERE */",
             "WHERE UPPER(\"Nome\") LIKE '%D''ÁVILA%' ",
             "/* Clausula ORDER BY */",
             " AND ATIVO = 1 ",
         })},
         kUnchanged},
        {"F_PesquisaGlobal title click",
         lines({
             " Select Codigo_Familia \"Código\", Nome \"Família\"  ",
             "    FROM KORVA_MAT.Familia                       ",
             "         where Nome like :wordsearch order by \"Código\" ASC /* ORDER ASC */",
         }),
         {lines({
             " SELECT CODIGO_FAMILIA \"Código\", NOME \"Família\"  ",
             "    FROM KORVA_MAT.FAMILIA                       ",
             "         WHERE NOME LIKE :wordsearch ORDER BY \"Código\" ASC /* ORDER ASC */",
         })},
         kUnchanged},
        {"Translate A1, grava_inconsistencia",
         lines({"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"}),
         {"SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"},
         {"SELECT korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"}},
        {"Translate A5, zera_inconsistencia and delete",
         lines({"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"}),
         {"SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()",
          "DELETE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"},
         {"SELECT korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia()",
          "DELETE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"}},
        {"Translate M2, mensagem_erro",
         lines({"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"}),
         {lines({"SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(:1) MENSAGEM"})},
         {lines({"select korva.pkg_erro__mensagem_erro(:1) mensagem"})}},
        {"Q_Inconsistencia",
         lines({
             "select i.*,",
             "       substr(i.descricao_erro, 1, 250) descricao",
             "  from korva_fis.inconsistencia_contabilizacao i",
             "order by i.data,",
             "         i.especie",
             " ",
         }),
         {lines({
             "SELECT I.*,",
             "       SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO",
             "  FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I",
             "ORDER BY I.DATA,",
             "         I.ESPECIE",
             " ",
         })},
         kUnchanged},
    };
    // The qryCifras row shows several rewrites meeting: its three (+) conditions move into LEFT
    // JOINs and ROWNUM = 1 becomes LIMIT 1, so no condition is left and the WHERE itself must go.
    // For the SET ROLE row only the statement text is compared here; the bound values have a test
    // of their own below.
    for (const StatementCase &c : cases)
        expectAdapted(c);
}

// The report module's query with each of its ordering lines: the outer joins become LEFT
// JOINs, DECODE, NVL, ROWNUM and USER are rewritten, and the ten parameters stay.
TEST(OracleDialect, ReportQueryAdaptsOnBothEngines)
{
    // Each of the values 0 to 3 selects an ordering line, and the whole query is adapted again for
    // it, because the ordering follows the rewritten joins and must survive next to them.
    for (int quebra = 0; quebra < 4; ++quebra) {
        // Joins the lines with CR LF and adds one more at the end, which gives the same shape as
        // the lines helper: the ordering is the last line and is closed by its own line end.
        const QString oracle =
            (report::sql::relatorio() << report::sql::ordenacao(quebra)).join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\n");
        EXPECT_EQ(adaptToDialect(oracle, Dialect::Oracle).statements, QStringList{oracle});
        for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
            const QStringList statements = adaptToDialect(oracle, dialect).statements;
            // ASSERT ends the test here on a wrong count; going on with an empty list would read
            // statements[0] out of range.
            ASSERT_EQ(statements.size(), 1);
            // SQLite text comes back in capitals and PostgreSQL text as written. Folding the case
            // and reducing each run of white space to one space lets the same lower-case fragments
            // serve both engines, and it also removes the final CR LF, which the check of the
            // ending needs.
            const QString text = statements[0].simplified().toLower();
            const std::string name =
                (dialect == Dialect::SQLite ? "SQLite, grouping " : "PostgreSQL, grouping ") + std::to_string(quebra);
            // The function names are searched with their opening parenthesis, so that a column or
            // table whose name merely contains such a word would not count as a leftover call.
            for (const char *gone : {"(+)", "decode(", "nvl(", "rownum"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(gone))) << name << ": " << gone;
            // Looks for a USER that was left bare. In "public.ora_user()" the word follows an
            // underscore and in "t.user" a dot, so neither matches, while "usuario = user" would.
            EXPECT_FALSE(text.contains(QRegularExpression("(?<![._])\\buser\\b(?!_)"))) << name;
            // Only the start of the ON clause is compared, so further conditions on the same outer
            // table may follow it. The marked table must be the one behind LEFT JOIN, as it is the
            // side that may have no row.
            EXPECT_TRUE(text.contains("left join korva_fis.modelo_documento_efd md on n.id_modelo_documento_efd = "
                                      "md.id_modelo_documento_efd"))
                << name;
            EXPECT_TRUE(text.contains("left join korva_fin.indice inf on n.codigo_indice = inf.codigo_indice")) << name;
            EXPECT_TRUE(text.contains("limit 1")) << name;
            // The ordering must still close the statement, changed in nothing but letter case.
            // Only the adapted text was simplified, so this holds as long as ordenacao returns
            // text without doubled or outer spaces.
            EXPECT_TRUE(text.endsWith(report::sql::ordenacao(quebra).toLower())) << name;
            // The names are written in lower case because the text was folded above; whether the
            // adapter kept a parameter's own case is checked by the statement tables, not here.
            // One occurrence of each name is enough to pass.
            for (const char *param :
                 {":dt_inicial", ":dt_final", ":codigo_empresa", ":material", ":familia", ":grupo",
                  ":codigo_fornecedor", ":sequencial_categoria_entrada", ":codigo_indice", ":aplicacao_direta"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(param))) << name << ": " << param;
        }
    }
}

// One input and exactly one resulting statement for each engine, without the final line end that
// the lines helper adds. Inputs that split into several statements do not fit this shape and are
// compared as lists in their own test.
struct RewriteCase {
    const char *oracle;
    const char *sqlite;
    const char *postgres;
};

// Compares the SQLite and PostgreSQL results only. The Oracle text labels a failure, so these
// short cases need no names.
void expectRewrites(std::initializer_list<RewriteCase> cases)
{
    for (const RewriteCase &c : cases) {
        const QString oracle = QString::fromUtf8(c.oracle);
        EXPECT_EQ(adaptToDialect(oracle, Dialect::SQLite).statements, QStringList{QString::fromUtf8(c.sqlite)})
            << c.oracle;
        EXPECT_EQ(adaptToDialect(oracle, Dialect::PostgreSQL).statements, QStringList{QString::fromUtf8(c.postgres)})
            << c.oracle;
    }
}

// DECODE treats two nulls as equal, which a plain "=" does not: decode(a, null, 'x') gives 'x' for
// a null a. The CASE therefore compares with IS on SQLite and IS NOT DISTINCT FROM on PostgreSQL.
// Each argument is wrapped in parentheses so that operators inside it cannot bind to the new text
// around it, and a DECODE without a default gets no ELSE, which yields null just as DECODE does.
TEST(OracleDialect, ExpressionRewrites)
{
    // How a name is read depends on its parts and on parentheses: t.c stays a column, s.f(2) is a
    // schema function, and s.p.m is a package member that gets empty parentheses if it has none.
    // In the second case the alias k touches the closing parenthesis of DECODE; a space must be
    // put in, or END and k would run together into one word.
    expectRewrites({
        // DECODE without a default, with nested calls, parentheses and DECODEs in its arguments.
        {"select decode(a, 1, 'x', 2, 'y') from t",
         "SELECT CASE WHEN (A) IS (1) THEN ('x') WHEN (A) IS (2) THEN ('y') END FROM T",
         "select CASE WHEN (a) IS NOT DISTINCT FROM (1) THEN ('x') WHEN (a) IS NOT DISTINCT FROM (2) THEN ('y') END "
         "from t"},
        {"select decode(f(a, b), decode(c, 1, 2), (x + 1) * 2, 0)k from t",
         "SELECT CASE WHEN (F(A, B)) IS (CASE WHEN (C) IS (1) THEN (2) END) THEN ((X + 1) * 2) ELSE (0) END K FROM T",
         "select CASE WHEN (f(a, b)) IS NOT DISTINCT FROM (CASE WHEN (c) IS NOT DISTINCT FROM (1) THEN (2) END) "
         "THEN ((x + 1) * 2) ELSE (0) END k from t"},
        // Literals, quoted identifiers, comments and parameter names stay as written.
        {"select a, 'decode(user)', \"user\", :sysdate /* nvl(x) */ -- rownum\n from t",
         "SELECT A, 'decode(user)', \"user\", :sysdate /* nvl(x) */ -- rownum\n FROM T",
         "select a, 'decode(user)', \"user\", :sysdate /* nvl(x) */ -- rownum\n from t"},
        // USER and SYSDATE only when bare.
        {"select user, t.user, user.x, \"T\".sysdate, sysdate d, nvl(x, sysdate) from t",
         "SELECT ORA_USER(), T.USER, USER.X, \"T\".SYSDATE, ORA_SYSDATE() D, COALESCE(X, ORA_SYSDATE()) FROM T",
         "select public.ora_user(), t.user, user.x, \"T\".sysdate, public.ora_sysdate() d, COALESCE(x, "
         "public.ora_sysdate()) from t"},
        // Package members with and without arguments, schema functions, plain column names.
        {"select s.p.m, s.p.m(1, s.f(2)), t.c from t", "SELECT S__P__M(), S__P__M(1, S__F(2)), T.C FROM T",
         "select s.p__m(), s.p__m(1, s.f(2)), t.c from t"},
        {"insert into s.t (a, b) values (nvl(:a, 0), 1)", "INSERT INTO S.T (A, B) VALUES (COALESCE(:a, 0), 1)",
         "insert into s.t (a, b) values (COALESCE(:a, 0), 1)"},
        {"DELETE FROM t WHERE a = 1", "DELETE FROM T WHERE A = 1", "DELETE FROM t WHERE a = 1"},
        {"select 1 from dual d where :x = 1", "SELECT 1 WHERE :x = 1", "select 1 where :x = 1"},
        // PostgreSQL wants an alias on each sub-select of a FROM list.
        {"select * from (select 1 a from dual), (select 2 b from dual)", "SELECT * FROM (SELECT 1 A), (SELECT 2 B)",
         "select * from (select 1 a) korva_q1, (select 2 b) korva_q2"},
    });
}

// The ROWNUM = 1 condition is taken out together with one AND beside it, and LIMIT 1 goes to the
// end of the query it belongs to. With "a = 1 and rownum = 1 and b = 2" the WHERE keeps "a = 1 and
// b = 2"; when ROWNUM = 1 stands alone, WHERE goes as well.
TEST(OracleDialect, RownumBecomesLimit)
{
    // In a sub-select the limit must land before the closing parenthesis, or it would cut the
    // outer query instead. The AND inside BETWEEN 1 AND 2 does not separate conditions and has to
    // stay. A final CR LF remains after the limit, while the line break before a removed WHERE is
    // dropped.
    expectRewrites({
        {"select * from (select * from t where rownum = 1 and a = 2) x",
         "SELECT * FROM (SELECT * FROM T WHERE A = 2 LIMIT 1) X",
         "select * from (select * from t where a = 2 LIMIT 1) x"},
        {"select a from t where a = 1 and rownum = 1 and b = 2", "SELECT A FROM T WHERE A = 1 AND B = 2 LIMIT 1",
         "select a from t where a = 1 and b = 2 LIMIT 1"},
        {"select a from t where a between 1 and 2 and ROWNUM = 1", "SELECT A FROM T WHERE A BETWEEN 1 AND 2 LIMIT 1",
         "select a from t where a between 1 and 2 LIMIT 1"},
        {"select a from t\r\nwhere rownum = 1\r\n", "SELECT A FROM T LIMIT 1\r\n", "select a from t LIMIT 1\r\n"},
        {"select distinct a from t where rownum = 1", "SELECT DISTINCT A FROM T LIMIT 1",
         "select distinct a from t LIMIT 1"},
    });
}

// The column marked (+) belongs to the table that may have no matching row, so that table goes to
// the right of a LEFT JOIN. Conditions carrying the mark move to its ON clause: left in the WHERE,
// b.t = 'S' would be null for an unmatched row and would throw out the very rows the outer join
// keeps.
TEST(OracleDialect, OuterJoinMarks)
{
    // An ON clause may name only tables already joined, which fixes the order: tables without a
    // mark first, then each outer table after those it depends on. Two plain tables are linked by
    // INNER JOIN ... ON 1=1 and not by a comma, because JOIN binds tighter than a comma in
    // PostgreSQL and a later ON could not see the table before it; their real condition, a.x =
    // b.x, stays in the WHERE.
    expectRewrites({
        // The outer table may stand first in the list; inner tables go first.
        {"select * from b, a where a.x = b.x(+)", "SELECT * FROM A LEFT JOIN B ON A.X = B.X",
         "select * from a LEFT JOIN b ON a.x = b.x"},
        // c joins on b, which is outer itself: b goes first.
        {"select * from a, c, b where a.x = b.x(+) and b.y = c.y(+)",
         "SELECT * FROM A LEFT JOIN B ON A.X = B.X LEFT JOIN C ON B.Y = C.Y",
         "select * from a LEFT JOIN b ON a.x = b.x LEFT JOIN c ON b.y = c.y"},
        // All conditions of an outer table go to its ON; BETWEEN and CASE keep their ANDs.
        {"select * from a, b where a.d between :i and :f and a.k = b.k(+) and b.t(+) = 'S' "
         "and case when a.x = 1 and a.y = 2 then 1 else 0 end = 1",
         "SELECT * FROM A LEFT JOIN B ON A.K = B.K AND B.T = 'S' WHERE A.D BETWEEN :i AND :f "
         "AND CASE WHEN A.X = 1 AND A.Y = 2 THEN 1 ELSE 0 END = 1",
         "select * from a LEFT JOIN b ON a.k = b.k AND b.t = 'S' where a.d between :i and :f "
         "and case when a.x = 1 and a.y = 2 then 1 else 0 end = 1"},
        {"select * from a, b, c where a.x = b.x and b.y = c.y (+)",
         "SELECT * FROM A INNER JOIN B ON 1=1 LEFT JOIN C ON B.Y = C.Y WHERE A.X = B.X",
         "select * from a INNER JOIN b ON 1=1 LEFT JOIN c ON b.y = c.y where a.x = b.x"},
        {"select * from a, t \"Bx\" where a.x = \"Bx\".x(+)", "SELECT * FROM A LEFT JOIN T \"Bx\" ON A.X = \"Bx\".X",
         "select * from a LEFT JOIN t \"Bx\" ON a.x = \"Bx\".x"},
    });
}

// A block is cut at its semicolons, its BEGIN and END fall away, and the steps keep their order. A
// procedure call becomes a SELECT of a function, while UPDATE, INSERT and DELETE steps stay what
// they are. As a step of its own even the two-part name s.f is a call and gets parentheses,
// although the same form inside a query would be read as a column.
TEST(OracleDialect, BlocksBecomeOneStatementPerStep)
{
    // The last call carries a semicolon inside a literal, which must not end the step. The
    // indentation and line ends between the steps belong to none of them, so the expected
    // statements below have neither.
    const QString block = lines({
        "BEGIN",
        "  x.p.q(1, decode(:a, 0, 1, :a));",
        "  UPDATE t SET a = nvl(:b, 0) WHERE k = 1;",
        "  INSERT INTO t (a) VALUES (sysdate);",
        "  s.f;",
        "  s.g('a;b');",
        "END;",
    });
    // The list is put in parentheses because the macro would otherwise take the commas between its
    // elements as separators of its own arguments; braces do not protect them.
    EXPECT_EQ(adaptToDialect(block, Dialect::SQLite).statements,
              (QStringList{"SELECT X__P__Q(1, CASE WHEN (:a) IS (0) THEN (1) ELSE (:a) END)",
                           "UPDATE T SET A = COALESCE(:b, 0) WHERE K = 1", "INSERT INTO T (A) VALUES (ORA_SYSDATE())",
                           "SELECT S__F()", "SELECT S__G('a;b')"}));
    // The two calls show the difference in naming: x.p.q has a package and becomes x.p__q, whereas
    // s.f has only a schema and keeps its dot, where SQLite joins both forms with double
    // underscores.
    EXPECT_EQ(adaptToDialect(block, Dialect::PostgreSQL).statements,
              (QStringList{"SELECT x.p__q(1, CASE WHEN (:a) IS NOT DISTINCT FROM (0) THEN (1) ELSE (:a) END)",
                           "UPDATE t SET a = COALESCE(:b, 0) WHERE k = 1",
                           "INSERT INTO t (a) VALUES (public.ora_sysdate())", "SELECT s.f()", "SELECT s.g('a;b')"}));
    // Oracle runs the block itself, so it stays a single statement with its inner line ends, its
    // END; and the CR LF after it.
    EXPECT_EQ(adaptToDialect(block, Dialect::Oracle).statements, QStringList{block});
}

// The role and the password travel as bound values: the statement's text, which a server
// log can show, holds neither.
TEST(OracleDialect, SetRoleBindsRoleAndPassword)
{
    // Unquoted and quoted names differ: korva_user is folded to KORVA_USER, as Oracle does with
    // unquoted names, while "Korva_User" keeps its case. Inside quotes a doubled quote stands for
    // one, so "pa""ss'w" must arrive as pa"ss'w. A password may begin with a digit, and a closing
    // semicolon is not part of it.
    const struct {
        const char *oracle;
        const char *role;
        const char *password;
    } cases[] = {
        {"SET ROLE \"Korva_User\" IDENTIFIED BY \"pa\"\"ss'w\"", "Korva_User", "pa\"ss'w"},
        {"set role korva_user identified by 1ABC2;", "KORVA_USER", "1ABC2"},
        {"SET ROLE KORVA_USER IDENTIFIED BY TESTPASSWORD00000000000000001", "KORVA_USER",
         "TESTPASSWORD00000000000000001"},
    };
    for (const auto &c : cases) {
        // The expected text depends on the engine alone and is the same for each row of the table,
        // which shows that nothing of the role or the password has slipped into it.
        for (const auto &[dialect, text] :
             {std::pair{Dialect::SQLite, "SELECT ORA_SET_ROLE(:role, :password)"},
              std::pair{Dialect::PostgreSQL, "SELECT public.ora_set_role(:role, :password)"}}) {
            const AdaptedSql adapted = adaptToDialect(QString::fromUtf8(c.oracle), dialect);
            EXPECT_EQ(adapted.statements, QStringList{QString::fromUtf8(text)}) << c.oracle;
            // Kept in a variable of its own because the comma in the template arguments would
            // split the macro call. Names carry no colon although the placeholders do, and the
            // comparison is ordered, so the role must come before the password.
            const QList<QPair<QString, QString>> values{{"role", QString::fromUtf8(c.role)},
                                                        {"password", QString::fromUtf8(c.password)}};
            EXPECT_EQ(adapted.values, values) << c.oracle;
        }
        // Oracle's own SET ROLE takes no bound value: its text goes as it stands.
        const AdaptedSql oracle = adaptToDialect(QString::fromUtf8(c.oracle), Dialect::Oracle);
        // Nothing is parsed away for Oracle: the second case keeps its closing semicolon here,
        // though the same semicolon is dropped for the other two engines.
        EXPECT_EQ(oracle.statements, QStringList{QString::fromUtf8(c.oracle)});
        EXPECT_TRUE(oracle.values.isEmpty());
    }
}

// A statement that cannot be read as one role with one password is refused, and the message may
// end up on a screen or in a log. It has to say that SET ROLE was the trouble without quoting the
// input, even where the password is not recognised as such, as with the quote that is never
// closed.
TEST(OracleDialect, SetRoleRefusalsNeverShowThePassword)
{
    // The first four break the expected form around a password: a word too many, an open quote,
    // two roles, and a string literal instead of a name. The last two hold no password and only
    // check that other SET statements get the same kind of message.
    for (const char *sql :
         {"SET ROLE KORVA_USER IDENTIFIED BY SECRETPW123 EXTRA", "SET ROLE KORVA_USER IDENTIFIED BY \"SECRETPW123",
          "SET ROLE KORVA_USER, OTHER IDENTIFIED BY SECRETPW123", "SET ROLE KORVA_USER IDENTIFIED BY 'SECRETPW123'",
          "SET ROLE ALL", "SET TRANSACTION READ ONLY"}) {
        for (const Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
            const QString message = refusal(sql, dialect);
            // This check has to stand beside the next one: if a statement were accepted, refusal
            // would return an empty text, which does not contain the password either.
            EXPECT_TRUE(message.contains(QStringLiteral("SET ROLE"))) << sql;
            // Letter case is ignored because the adapter changes case elsewhere, and a password
            // repeated in small letters would still be a password shown.
            EXPECT_FALSE(message.contains(QStringLiteral("SECRETPW123"), Qt::CaseInsensitive)) << sql;
        }
    }
}

// These inputs must end in a refusal that names the construct, since a wrong rewrite would run and
// quietly return other rows. In the "cycle" entry c.y(+) puts c after b and b.z(+) puts b after c,
// so no order of LEFT JOINs fits. In "a.x = y(+)" nothing tells which table the mark belongs to.
TEST(OracleDialect, UntranslatableConstructsAreRefusedByName)
{
    struct Case {
        // One call throws at most one error, so each text should hold a single thing to refuse;
        // with two, the message might name the other one.
        const char *sql;
        const char *named; // part of the failure text
    };
    // ROWNUM = 1 picks a row before sorting and grouping, LIMIT 1 after them. With ORDER BY, rows
    // read as 3, 1 would give 3 in Oracle but 1 with a limit. With COUNT(*) over five rows Oracle
    // counts 1, whereas the limit would leave the count of 5 alone. Under an OR the condition
    // cannot be taken out at all, because it then decides only one branch.
    const Case cases[] = {
        {"select a from t where rownum = 1 order by a", "ROWNUM = 1"},
        {"select a, count(*) from t where rownum = 1 group by a", "ROWNUM = 1"},
        {"select count(*) from t where rownum = 1", "ROWNUM = 1"},
        {"select a from t where rownum = 1 union select b from u", "ROWNUM = 1"},
        {"select a from t where a = 2 or b = 1 and rownum = 1", "top-level OR"},
        {"select a from t where rownum = 1 or a = 2", "ROWNUM"},
        {"select a from t where rownum <= 10", "ROWNUM"},
        {"select rownum, a from t", "ROWNUM"},
        {"select a from t where a = 1 and rownum = 1 and rownum = 1", "ROWNUM"},
        {"select * from a, b where a.x = b.x(+) or a.y = 1", "top-level OR"},
        {"select * from a, b where a.x = y(+)", "without its table alias"},
        {"select * from a, b where nvl(b.x(+), 0) = a.x", "(+)"},
        {"select * from a, b where a.x(+) = b.x(+)", "two tables"},
        {"select * from a, b, c where a.x = b.x(+) and b.y = c.y(+) and c.z = b.z(+)", "cycle"},
        {"select * from a join b on a.x = b.x, c where a.y = c.y(+)", "JOIN"},
        {"select * from a where a.x(+) = 1", "inner table"},
        {"select * from a, b where a.x = z.x(+)", "not in a comma-joined FROM"},
        {"update t set a = 1 where t.x = u.x(+)", "(+)"},
        {"select decode(a, 1) from t", "DECODE"},
        {"select a.b.c.d from t", "four or more parts"},
        {"select s.p.\"m\"() from t", "quoted part"},
        {"select * from t connect by prior a = b", "CONNECT BY"},
        {"select * from (t", "unbalanced"},
        {"select a) from t", "unbalanced"},
        {"BEGIN IF :a = 1 THEN x.y; END IF; END;", "block step"},
        {"BEGIN :a := 1; END;", "block step"},
        {"BEGIN NULL; END;", "block step"},
        {"BEGIN BEGIN x.y; END; END;", "block step"},
        {"BEGIN x.y END;", "semicolon"},
        {"BEGIN END;", "empty"},
        {"BEGIN x.y;", "END"},
        {"DECLARE n number; BEGIN x.y; END;", "DECLARE"},
    };
    // Both engines must refuse the same inputs and name the same construct. The block entries mark
    // out what a step may be: a call or a plain data change, closed by a semicolon, with at least
    // one step and a final END. Branches, assignments, NULL, inner blocks and DECLARE have no
    // counterpart in a list of separate statements.
    for (const Case &c : cases) {
        for (const Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
            const QString message = refusal(c.sql, dialect);
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.named))) << c.sql << " -> " << message.toStdString();
        }
    }
    // The 300 opening and 300 closing parentheses match, so the refusal can come only from the
    // depth and not from the check for unbalanced ones.
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    // The joined string is a temporary that lives until the end of this whole expression, so the
    // pointer from c_str() stays valid while refusal runs.
    EXPECT_TRUE(refusal(("select " + deep + " from t").c_str(), Dialect::SQLite).contains(QStringLiteral("nested")));
}

// SQLite has no TO_CHAR, and the rewrite in the Q_Empresa case covers the '09' format alone: 7
// becomes ' 07', -7 becomes '-07', and 100 or more becomes '###'. Any change to that format in a
// query must be matched by the adapter, or the query is refused.
TEST(OracleDialect, ToCharOnlyWithTheModulesFormatOnSQLite)
{
    const char *sql = "select to_char(d, 'DD/MM/YYYY') from t";
    EXPECT_TRUE(refusal(sql, Dialect::SQLite).contains(QStringLiteral("TO_CHAR")));
    // PostgreSQL has a to_char of its own, so the call goes through untouched, format included.
    EXPECT_EQ(adaptToDialect(QString::fromUtf8(sql), Dialect::PostgreSQL).statements,
              QStringList{QString::fromUtf8(sql)});
    // A call without a format is refused as well, because the rewrite is chosen by the format text
    // and there is none to go by.
    EXPECT_TRUE(refusal("select to_char(n) from t", Dialect::SQLite).contains(QStringLiteral("TO_CHAR")));
}

// In Oracle sysdate - 1 is the same time one day earlier. SQLite has no date type for which a bare
// minus could mean that, so the arithmetic is refused, while SYSDATE on its own is still
// rewritten, as the tests above show.
TEST(OracleDialect, DateArithmeticWithSysdateIsRefusedOnSQLite)
{
    // SYSDATE stands once before and once after the operator, as the adapter has to look at both
    // of its neighbours.
    for (const char *sql : {"select sysdate - 1 from dual", "select 1 + sysdate from dual"}) {
        EXPECT_TRUE(refusal(sql, Dialect::SQLite).contains(QStringLiteral("SYSDATE"))) << sql;
        // An empty text means only that PostgreSQL accepted the statement; what it was rewritten
        // to is not compared here.
        EXPECT_TRUE(refusal(sql, Dialect::PostgreSQL).isEmpty()) << sql;
    }
}
