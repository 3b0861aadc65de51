#include "AnaliticoFixture.h"

#include "platform/db/Query.h"
#include "report/AnaliticoSql.h"
#include "report/CodeChecker.h"
#include "report/RAnaliticoCompra.h"
#include "server/StandIn.h"

#include <QDateEdit>

namespace korva::test {

// Sets the window's own date edits and company choice, so a test that starts from the form uses
// the same path as a user's input.
void filtrarMarco(TF_RAnaliticoCompra &form)
{
    form.AdrockDateTimeEdit1()->setDate(QDate(2024, 3, 1));
    form.AdrockDateTimeEdit2()->setDate(QDate(2024, 3, 31));
    form.setEmpresaSelecionada(0);
}

// Runs a query for the company text, so it can only be called once SetUp() has prepared the
// database.
report::ReportFilters filtrosMarco()
{
    report::ReportFilters filtros;
    filtros.inicio = QDate(2024, 3, 1);
    filtros.fim = QDate(2024, 3, 31);
    filtros.empresa = 0;
    db::Query empresas;
    empresas.setSql(report::sql::empresas());
    // Takes the header text from the entry with code 0, the one selected above, so its wording is
    // not repeated here. Without such an entry the text stays empty.
    for (const report::CodeChecker::Empresa &empresa : report::CodeChecker::empresas(empresas))
        if (empresa.codigo == 0)
            filtros.textoEmpresa = empresa.nome;
    return filtros;
}

void AnaliticoTest::run(const QString &sql) const { session->execNative(sql); }

void AnaliticoTest::SetUp()
{
    // The base must run first: it provides the session that everything below uses.
    EngineTest::SetUp();
    standin::create(*session, standin::Content::Empty);
    {
        db::Query q;
        // The user name differs between engines and servers, so it is read from the session
        // instead of being fixed in the rows.
        q.setSql({QStringLiteral("select USER u from dual")});
        q.open();
        user = q.fieldByName(QStringLiteral("U")).asString();
    }
    // Quoted once here, so that %1 in the statements below receives a complete SQL literal.
    const QString u = QStringLiteral("'") + user + QStringLiteral("'");
    // Adjacent literals join into one statement and a comma outside the quotes ends it, so a
    // missing comma would merge two inserts. Totals add charges and subtract discounts, with NULL
    // as zero: item 5 gives 50 + 1 - 4 = 47 and item 6 gives 10 - 30 = -20. Note 1 was issued on
    // 28 February but entered on 1 March, so it belongs to March only by its entry date and also
    // tests the first day of the range. Changing a value here changes the totals listed in the
    // header.
    const char *rows[] = {
        "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Alfa Comercio Ltda'),"
        " (2, 'Beta Industria SA'), (3, 'Gama Servicos Ltda')",
        "insert into korva_fin.indice (codigo_indice, descricao, cifra) values (1, 'Real', 'R$'),"
        " (2, 'Dolar Americano', 'US$'), (3, 'Euro', 'EUR')",
        "insert into korva.config_korva (codigo_config, moeda_nacional, moeda_estrangeira1, moeda_estrangeira2,"
        " codigo_pais_empresa) values (1, 1, 2, 3, 1058)",
        "insert into korva_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) values (1, '55', "
        "'NF-e')",
        "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social) values (10, 'ACME PECAS LTDA'),"
        " (20, 'BRAVO METAIS SA'), (30, 'CHARLIE TINTAS ME')",
        "insert into korva_mat.familia (codigo_familia, nome) values (1, 'FERRAGENS'), (2, 'QUIMICOS')",
        "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'PARAFUSOS'),"
        " (1, 2, 'PORCAS'), (2, 1, 'TINTAS')",
        "insert into korva_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, unidade) values"
        " (100, 'PARAFUSO M6', 1, 1, 'UN'), (101, 'PORCA M6', 1, 2, 'UN'), (200, 'TINTA ACRILICA', 2, 1, 'L')",
        "insert into korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao,"
        " utiliza_permissao_usuario) values (1, 'COMPRAS GERAIS', 0), (2, 'DIRETORIA', 1), (3, 'RESTRITA', 1),"
        " (4, 'DESATIVADA', 2)",
        "insert into korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
        " sequencial_categoria_entrada, id_modelo_documento_efd, codigo_indice, data_entrada, data_emissao, especie,"
        " serie, nota_entrada, usuario, valor_desconto) values"
        " (1, 1, 10, 1, 1, 1, '2024-03-01 00:00:00', '2024-02-28 00:00:00', 'NFE', '1', 1001, 'ANA', 0),"
        " (2, 1, 20, 2, NULL, 2, '2024-03-02 00:00:00', '2024-03-01 00:00:00', 'NFE', '2', 1002, 'BIA', 5),"
        " (3, 2, 10, 1, 1, 3, '2024-03-02 00:00:00', '2024-03-02 00:00:00', 'NFE', '1', 1001, 'ANA', 4),"
        " (4, 3, 10, 1, 1, 1, '2024-03-02 00:00:00', '2024-03-02 00:00:00', 'NFE', '1', 1004, 'ANA', 0),"
        " (5, 1, 10, 3, 1, 1, '2024-03-03 00:00:00', '2024-03-03 00:00:00', 'NFE', '1', 1005, 'ANA', 0),"
        " (6, 1, 30, 1, 1, 3, '2024-03-03 00:00:00', '2024-03-03 00:00:00', 'NFE', '3', 1003, 'CAIO', 0),"
        " (7, 1, 10, 4, 1, 1, '2024-03-03 00:00:00', '2024-03-03 00:00:00', 'NFE', '1', 1007, 'ANA', 0),"
        " (8, 1, 10, 1, 1, NULL, '2024-03-03 00:00:00', '2024-03-03 00:00:00', 'NFE', '1', 1008, 'ANA', 0),"
        " (9, 2, 20, 1, 1, 99, '2024-03-04 00:00:00', '2024-03-04 00:00:00', 'NFE', '1', 1009, 'BIA', NULL),"
        " (10, 1, 10, 1, 1, 1, '2024-04-10 00:00:00', '2024-04-10 00:00:00', 'NFE', '1', 1010, 'ANA', 0)",
        "insert into korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
        " unidade_entrada, quantidade, valor_unitario_item, codigo_natureza_operacao, aplicacao_direta,"
        " valor_mercadoria, valor_ipi, valor_icms_st, valor_frete, despesas_acessorias, valor_desconto_item,"
        " desconto_nota) values"
        " (1, 1, 100, 'UN', 10, 2.5, '1102', 0, 25, 1, NULL, NULL, NULL, NULL, NULL),"
        " (2, 1, 101, 'UN', 4, 5, '1556', 1, 20, NULL, NULL, 2, NULL, NULL, NULL),"
        " (3, 2, 200, 'L', 1, 100, '2102', 0, 100, 0, 3, 0, 0, 5, 0),"
        " (4, 2, 100, 'UN', 2, 10, '2102', 0, 20, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (5, 3, 101, 'UN', 1, 50, '1102', 0, 50, NULL, NULL, NULL, 1, NULL, 4),"
        " (6, 6, 200, 'L', 1, 10, '1102', 0, 10, NULL, NULL, NULL, NULL, 30, NULL),"
        " (7, 9, 200, 'L', 3, 1, '1102', 0, 3, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (8, 4, 100, 'UN', 1, 1, '1102', 0, 1, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (9, 5, 100, 'UN', 1, 1, '1102', 0, 1, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (10, 7, 100, 'UN', 1, 1, '1102', 0, 1, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (11, 8, 100, 'UN', 1, 1, '1102', 0, 1, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (12, 10, 100, 'UN', 1, 1, '1102', 0, 1, NULL, NULL, NULL, NULL, NULL, NULL)",
        "insert into korva_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_empenho) values"
        " (1, '3.3.90.30.07'), (1, '3.3.90.39.01'), (3, '4.4.90.52.00')",
    };
    // Runs in array order, which puts notes before their items and materials after their families
    // and groups.
    for (const char *sql : rows)
        run(QString::fromUtf8(sql));
    // arg() replaces both %1, giving the user one row for company 1 and one for company 2. Company
    // 3 gets none, which is what keeps note 4 out of the report.
    run(QStringLiteral("insert into korva.usuario_empresa (usuario, codigo_empresa) values (%1, 1), (%1, 2)").arg(u));
    // Categories 2 and 3 both carry the per-user flag 1, but only 2 is granted here, so note 2 is
    // listed and note 5 is not.
    run(QStringLiteral("insert into korva_mat.categoria_entrada_usuario (sequencial_categoria_entrada, usuario)"
                       " values (2, %1)")
            .arg(u));
    // A PL/SQL block, which neither PostgreSQL nor SQLite accepts as written, so it goes through
    // exec() and not through run() like the native inserts.
    session->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
}

} // namespace korva::test
