/*
 * Builds the Oracle text for the report, its captions, its cost accounts and the lookups of its
 * filters; nothing is run or bound here, and the functions share no state. A report statement is
 * made of two parts: the lines of `relatorio`, which end at the alias X, followed by one line from
 * `ordenacao` or, for a file per group, `ordenacaoPorGrupo`. Filter values stay named parameters,
 * so the text varies only with the grouping and with the number of notes asked for at once. Code 0
 * in a filter parameter means "no restriction", and the lookups and the company list keep to the
 * same convention.
 */
#pragma once

#include <QString>
#include <QStringList>

// The statements of the analytical goods-received report, as Oracle text. Header-only, so
// that the database layer's and the stand-in's tests run the very same text.
namespace korva::report::sql {

// The report query (QSQL): one SELECT over an inner SELECT aliased X, without an ordering.
inline QStringList relatorio()
{
    // The note's discount goes back into the goods value when it is the item's own discount
    // and nothing of it was shared out over the items.
    const QString bonus = QStringLiteral(
        "case when nvl(n.valor_desconto,0) <> 0 and nvl(n.valor_desconto,0) = nvl(i.valor_desconto_item,0)"
        " and nvl(i.desconto_nota,0) = 0 then nvl(n.valor_desconto,0) else 0 end");
    // The window sums run over X, after every filter, and repeat on each row, so a header or
    // footer can read its total from whichever row is current, whatever the ordering. Each `total`
    // lands in the currency column whose configured code equals the note's, with 0 in the others.
    // The discount put back by `bonus` must enter both `valor_mercadoria` and `total`: goods 90,
    // item discount 10, note discount 10 and nothing shared out give goods 100 and total 100 - 10
    // = 90. The configuration subquery is joined without a condition: one row leaves the row count
    // alone, none empties the report.
    return {
        QStringLiteral("select X.*,"),
        QStringLiteral("       sum(X.total) over (partition by X.codigo_material) Total_P_Material,"),
        QStringLiteral("       sum(X.total) over () Total_Geral,"),
        QStringLiteral("       sum(X.total) over (partition by X.codigo_fornecedor) Total_P_Fornecedor,"),
        QStringLiteral("       decode(X.codigo_indice, X.moeda_nacional, X.total, 0) v_moeda_nacional,"),
        QStringLiteral("       decode(X.codigo_indice, X.moeda_estrangeira1, X.total, 0) v_moeda_estrangeira1,"),
        QStringLiteral("       decode(X.codigo_indice, X.moeda_estrangeira2, X.total, 0) v_moeda_estrangeira2"),
        QStringLiteral("  from (select n.sequencial_nota_entrada,"),
        QStringLiteral("               n.data_entrada,"),
        QStringLiteral("               n.data_emissao,"),
        QStringLiteral("               n.especie,"),
        QStringLiteral("               n.serie,"),
        QStringLiteral("               n.nota_entrada numero_nota,"),
        QStringLiteral("               n.sequencial_categoria_entrada || ' - ' || c.descricao descricao_categoria,"),
        QStringLiteral("               n.usuario usuario_nota,"),
        QStringLiteral("               md.codigo modelo_documento,"),
        QStringLiteral("               fn.codigo_fornecedor,"),
        QStringLiteral("               fn.razao_social,"),
        QStringLiteral("               i.codigo_material,"),
        QStringLiteral("               m.nome Material,"),
        QStringLiteral("               i.unidade_entrada,"),
        QStringLiteral("               i.quantidade,"),
        QStringLiteral("               i.valor_unitario_item,"),
        QStringLiteral("               i.codigo_natureza_operacao CFOP,"),
        QStringLiteral("               round(i.valor_unitario_item * i.quantidade, 2) valor_total_item,"),
        QStringLiteral("               f.codigo_familia,"),
        QStringLiteral("               f.nome familia,"),
        QStringLiteral("               g.codigo_grupo,"),
        QStringLiteral("               g.nome grupo,"),
        QStringLiteral("               USER usuario,"),
        QStringLiteral("               inf.cifra,"),
        QStringLiteral("               n.codigo_indice,"),
        QStringLiteral("               cs.moeda_nacional,"),
        QStringLiteral("               cs.moeda_estrangeira1,"),
        QStringLiteral("               cs.moeda_estrangeira2,"),
        QStringLiteral("               nvl(i.valor_mercadoria,0) + ") + bonus + QStringLiteral(" valor_mercadoria,"),
        QStringLiteral("               nvl(i.valor_ipi,0) valor_ipi,"),
        QStringLiteral("               nvl(i.valor_icms_st,0) valor_icms_st,"),
        QStringLiteral("               nvl(i.valor_frete,0) valor_frete,"),
        QStringLiteral("               nvl(i.despesas_acessorias,0) despesas_acessorias,"),
        QStringLiteral("               nvl(i.valor_desconto_item,0) + nvl(i.desconto_nota,0) desconto,"),
        QStringLiteral("               nvl(i.valor_mercadoria,0) + nvl(i.valor_ipi,0) + nvl(i.valor_icms_st,0)"),
        QStringLiteral("               + nvl(i.valor_frete,0) + nvl(i.despesas_acessorias,0) + ") + bonus,
        QStringLiteral("               - (nvl(i.valor_desconto_item,0) + nvl(i.desconto_nota,0)) total"),
        QStringLiteral("          from korva_mat.nota_entrada n,"),
        QStringLiteral("               korva_mat.categoria_nota_entrada c,"),
        QStringLiteral("               korva_fis.modelo_documento_efd md,"),
        QStringLiteral("               korva_mat.fornecedor fn,"),
        QStringLiteral("               korva_mat.item_entrada i,"),
        QStringLiteral("               korva_mat.material m,"),
        QStringLiteral("               korva_mat.familia f,"),
        QStringLiteral("               korva_mat.grupo g,"),
        QStringLiteral("               korva_fis.empresa e,"),
        QStringLiteral("               korva_fin.indice inf,"),
        QStringLiteral("               (select * from KORVA.CONFIG_KORVA where ROWNUM = 1) cs"),
        QStringLiteral("         where fn.codigo_fornecedor = n.codigo_fornecedor"),
        QStringLiteral("           and n.sequencial_nota_entrada = i.sequencial_nota_entrada"),
        QStringLiteral("           and n.sequencial_categoria_entrada = c.sequencial_categoria_entrada"),
        QStringLiteral("           and n.id_modelo_documento_efd = md.id_modelo_documento_efd(+)"),
        QStringLiteral("           and m.codigo_material = i.codigo_material"),
        QStringLiteral("           and m.codigo_familia = g.codigo_familia"),
        QStringLiteral("           and m.codigo_grupo = g.codigo_grupo"),
        QStringLiteral("           and g.codigo_familia = f.codigo_familia"),
        QStringLiteral("           and n.codigo_empresa = e.codigo_empresa"),
        QStringLiteral("           and n.codigo_indice = inf.codigo_indice(+)"),
        QStringLiteral("           and n.data_entrada between :dt_inicial and :dt_final"),
        QStringLiteral(
            "           and e.codigo_empresa = decode(:codigo_empresa, 0, e.codigo_empresa, :codigo_empresa)"),
        QStringLiteral("           and KORVA.PERMISSAO_EMPRESA(e.codigo_empresa) = 1"),
        QStringLiteral("           and m.codigo_material = decode(:material, 0, m.codigo_material, :material)"),
        QStringLiteral("           and m.codigo_familia = decode(:familia, 0, m.codigo_familia, :familia)"),
        QStringLiteral("           and m.codigo_grupo = decode(:grupo, 0, m.codigo_grupo, :grupo)"),
        QStringLiteral("           and fn.codigo_fornecedor = decode(:codigo_fornecedor, 0, fn.codigo_fornecedor, "
                       ":codigo_fornecedor)"),
        QStringLiteral("           and c.sequencial_categoria_entrada = decode(:sequencial_categoria_entrada, 0,"),
        QStringLiteral("               c.sequencial_categoria_entrada, :sequencial_categoria_entrada)"),
        QStringLiteral("           and n.codigo_indice = decode(:codigo_indice, 0, n.codigo_indice, :codigo_indice)"),
        QStringLiteral("           and (:aplicacao_direta = 2 or (:aplicacao_direta <> 2 and i.aplicacao_direta = "
                       ":aplicacao_direta))"),
        QStringLiteral("           and (c.UTILIZA_PERMISSAO_USUARIO = 0 or"),
        QStringLiteral("                (c.UTILIZA_PERMISSAO_USUARIO = 1 and"),
        QStringLiteral("                 exists (select 1"),
        QStringLiteral("                           from KORVA_MAT.CATEGORIA_ENTRADA_USUARIO ceu"),
        QStringLiteral(
            "                          where ceu.SEQUENCIAL_CATEGORIA_ENTRADA = n.sequencial_categoria_entrada"),
        QStringLiteral("                            and ceu.USUARIO = USER)))"),
        QStringLiteral("       ) X"),
    };
}

// The ordering line each grouping appends: 0 supplier, 1 material, 2 family/group, 3 none.
inline QString ordenacao(int quebra)
{
    // The grouping key comes first, because a layout that breaks on a change of value needs a
    // group's rows next to each other. Within a group the rows go by entry date and then by note
    // key, which keeps the items of one note together. For 2 the family leads and the group
    // follows, since a group is identified by its family and its own code together.
    switch (quebra) {
    case 0:
        return QStringLiteral("order by X.Razao_Social, X.data_entrada, X.sequencial_nota_entrada, X.codigo_material");
    case 1:
        return QStringLiteral("order by X.codigo_material, X.data_entrada, X.sequencial_nota_entrada");
    case 2:
        return QStringLiteral("order by X.codigo_familia, X.codigo_grupo, X.data_entrada, X.sequencial_nota_entrada, "
                              "X.codigo_material");
    // Takes 3 and also every value outside 0 to 2, so an unknown grouping still gives a valid
    // statement. No group key leads here: rows run by date and note across all suppliers and
    // materials.
    default:
        return QStringLiteral("order by X.data_entrada, X.sequencial_nota_entrada, X.Razao_Social");
    }
}

// The ordering of a run that writes a file per group: the layout's own, with suppliers of the
// same name kept apart by their code, so that each group's rows come in one run.
inline QString ordenacaoPorGrupo(int quebra)
{
    // Without the code, two suppliers 10 and 20 with the same name would be mixed by date, for
    // example 10, 20, 10, and a writer that starts a file at each change of code would meet
    // supplier 10 twice. With the code second the rows come 10, 10, 20. The material and family
    // orderings already begin with a code, so they are reused as they are.
    return quebra == 0 ? QStringLiteral("order by X.Razao_Social, X.codigo_fornecedor, X.data_entrada, "
                                        "X.sequencial_nota_entrada, X.codigo_material")
                       : ordenacao(quebra);
}

// qryCifras: the currency symbols of the first configuration row.
inline QStringList cifras()
{
    // The symbol table is joined three times, once for each configured currency, so that the three
    // symbols arrive side by side in a single row. The outer joins matter: a currency that isn't
    // configured, or has no entry in INDICE, gives a null symbol, while an inner join would lose
    // the whole row and the other two symbols with it.
    return {
        QStringLiteral("SELECT C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2, C.CODIGO_PAIS_EMPRESA,"),
        QStringLiteral(
            "              IMN.CIFRA CIFRA_NACIONAL, IME1.CIFRA CIFRA_ESTRANGEIRA1, IME2.CIFRA CIFRA_ESTRANGEIRA2"),
        QStringLiteral("  FROM KORVA.CONFIG_KORVA C"),
        QStringLiteral("       ,KORVA_FIN.INDICE IMN"),
        QStringLiteral("       ,KORVA_FIN.INDICE IME1"),
        QStringLiteral("       ,KORVA_FIN.INDICE IME2"),
        QStringLiteral(" WHERE C.MOEDA_NACIONAL = IMN.CODIGO_INDICE(+)"),
        QStringLiteral("   AND C.MOEDA_ESTRANGEIRA1 = IME1.CODIGO_INDICE(+)"),
        QStringLiteral("   AND C.MOEDA_ESTRANGEIRA2 = IME2.CODIGO_INDICE(+)"),
        QStringLiteral("   AND ROWNUM = 1"),
    };
}

// Q_ContasRelatorio: the cost accounts of one note.
inline QStringList contasRelatorio()
{
    // `SQ_ITEM_NOTA` and `SQ_NOTA_ENTRADA` hold the same value, the note's key, because the join
    // equates the two columns; neither identifies an item. There is no DISTINCT and no ORDER BY,
    // so an account recorded on several items comes back once for each, in the server's order. A
    // note without accounts, or one belonging to another company, gives no row.
    return {
        QStringLiteral("SELECT OCIE.CODIGO_EMPENHO CONTAS,"),
        QStringLiteral("       OCIE.SEQUENCIAL_NOTA_ENTRADA SQ_ITEM_NOTA,  "),
        QStringLiteral("       NE.SEQUENCIAL_NOTA_ENTRADA SQ_NOTA_ENTRADA,"),
        QStringLiteral("       NE.CODIGO_EMPRESA"),
        QStringLiteral("       "),
        QStringLiteral("FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA OCIE,"),
        QStringLiteral("     KORVA_MAT.NOTA_ENTRADA NE,"),
        QStringLiteral("     KORVA_FIS.EMPRESA EMP"),
        QStringLiteral("     "),
        QStringLiteral("     WHERE NE.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA "),
        QStringLiteral("     AND   OCIE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("     AND   NE.SEQUENCIAL_NOTA_ENTRADA   = :SQ_NOTA"),
        QStringLiteral("     AND   NE.CODIGO_EMPRESA = :EMPRESA"),
    };
}

// The cost accounts of several notes at once, with Q_ContasRelatorio's sources and conditions:
// parameters N1..Nn (the note keys, first and in that order) and EMPRESA. Each row carries its
// note's key, so the accounts split per note in the order the server gives them.
inline QStringList contasRelatorioNotas(int notas)
{
    // The placeholders are part of the text, so a statement made for one count can't be used for
    // another: the caller has to bind exactly `notas` keys.
    QStringList keys;
    // Numbering starts at 1: 3 notes give ":N1, :N2, :N3". `notas` must be at least 1, because
    // Oracle rejects an empty IN list.
    for (int i = 1; i <= notas; ++i)
        keys << QStringLiteral(":N%1").arg(i);
    // The rows of different notes may come interleaved, so a reader has to go by `SQ_NOTA_ENTRADA`
    // on each row and not wait for the key to change. A note without accounts doesn't appear at
    // all; whoever remembers the results must record it as empty, or it would look like a note not
    // yet read. The conditions have to stay equal to those of `contasRelatorio`, so that both ways
    // of reading give the same accounts.
    return {
        QStringLiteral("SELECT OCIE.CODIGO_EMPENHO CONTAS,"),
        QStringLiteral("       NE.SEQUENCIAL_NOTA_ENTRADA SQ_NOTA_ENTRADA"),
        QStringLiteral("FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA OCIE,"),
        QStringLiteral("     KORVA_MAT.NOTA_ENTRADA NE,"),
        QStringLiteral("     KORVA_FIS.EMPRESA EMP"),
        QStringLiteral("     WHERE NE.SEQUENCIAL_NOTA_ENTRADA IN (") + keys.join(QStringLiteral(", ")) +
            QStringLiteral(")"),
        QStringLiteral("     AND   NE.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA"),
        QStringLiteral("     AND   OCIE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("     AND   NE.CODIGO_EMPRESA = :EMPRESA"),
    };
}

// Q_Empresa: the companies the user may see, and the entry 0 "<Todas>".
inline QStringList empresas()
{
    // The code is put in front of the name with a two-digit mask, and `to_char` leaves a blank for
    // the sign, so company 5 reads "( 05) " and then its name. Sorting by that text therefore puts
    // the companies in code order, not by name. The entry from `dual` skips the permission test,
    // and its code 0 is what the report query's `decode` takes as every permitted company.
    return {
        QStringLiteral("select /*PRG# 6247*/ * from("),
        QStringLiteral("select codigo_empresa,"),
        QStringLiteral("       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social"),
        QStringLiteral("from korva_fis.empresa"),
        QStringLiteral("where KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1"),
        QStringLiteral("union all"),
        QStringLiteral("select 0, '<Todas>' from dual"),
        QStringLiteral(")order by razao_social"),
    };
}

// Whether the user may see the receipt category :sequencial_categoria_entrada (a row) or not.
inline QStringList permissaoCategoria()
{
    // The answer is whether a row comes back; the value selected is just the key passed in. USER
    // is the Oracle user of the session, so the result depends on who is connected. The category's
    // own `UTILIZA_PERMISSAO_USUARIO` switch isn't consulted here, whereas the report query asks
    // for such a row only when that switch is 1.
    return {QStringLiteral("select sequencial_categoria_entrada from korva_mat.categoria_entrada_usuario "),
            QStringLiteral(" where sequencial_categoria_entrada = :sequencial_categoria_entrada and usuario = USER ")};
}

// The lines of the supplier lookup.
inline QStringList pesquisaFornecedor()
{
    // The pattern goes to LIKE as bound, so any % has to be in the value: "AB%" finds names
    // beginning with AB, while "AB" finds only that exact name. The quoted aliases are
    // case-sensitive column names, accents included.
    return {
        QStringLiteral(" Select Codigo_Fornecedor \"Código\", Razao_Social \"Nome\"  "),
        QStringLiteral("    FROM KORVA_MAT.Fornecedor                       "),
        QStringLiteral("        WHERE Razao_Social like :wordsearch              "),
    };
}

// The lines of the family lookup.
inline QStringList pesquisaFamilia()
{
    // Keeps the shape of the supplier lookup: code first, name second, and the same `wordsearch`
    // parameter.
    return {
        QStringLiteral(" Select Codigo_Familia \"Código\", Nome \"Família\"  "),
        QStringLiteral("    FROM KORVA_MAT.Familia                       "),
        QStringLiteral("        WHERE Nome like :wordsearch              "),
    };
}

// The lines of the group lookup (parameter Familia).
inline QStringList pesquisaGrupo()
{
    // With `Familia` 0 the `Decode` compares the column with itself, so groups of all families are
    // listed; with 3, only those of family 3. As a group is identified together with its family,
    // the same group code can then turn up more than once.
    return {
        QStringLiteral(" Select Codigo_Grupo \"Código\", Nome \"Grupo\"                                           "),
        QStringLiteral("   FROM KORVA_MAT.Grupo                                            "),
        QStringLiteral(" WHERE Nome like :wordsearch                                                          "),
        QStringLiteral("   AND Codigo_Familia = Decode(:Familia, 0, Codigo_Familia, :Familia)  "),
    };
}

// The lines of the material lookup (parameters codigo_familia, codigo_grupo).
inline QStringList pesquisaMaterial()
{
    // The two restrictions work independently: family 3 with group 0 lists all of family 3, while
    // family 0 with group 2 lists the materials of group 2 in whichever family. A material whose
    // family or group is null is not listed even with 0, because null never equals null in this
    // comparison.
    return {
        QStringLiteral(" Select Codigo_Material \"Código\", Nome \"Material\"                                      "),
        QStringLiteral("   FROM KORVA_MAT.Material"),
        QStringLiteral(" WHERE Nome like :wordsearch                                                           "),
        QStringLiteral("   AND Codigo_Familia = Decode(:codigo_familia, 0, Codigo_Familia, :codigo_familia)  "),
        QStringLiteral("   AND Codigo_Grupo = Decode(:codigo_grupo, 0, Codigo_Grupo, :codigo_grupo) "),
    };
}

// The lines of the receipt-category lookup: every category, also those the user may not see.
inline QStringList pesquisaCategoria()
{
    // Choosing a category here doesn't prove access to it: `permissaoCategoria` is the separate
    // question for that, and the report query applies its own permission condition as well.
    return {
        QStringLiteral(" Select sequencial_categoria_entrada  \"Código\", Descricao \"Descrição\"          "),
        QStringLiteral("   FROM Korva_Mat.Categoria_Nota_Entrada"),
        QStringLiteral(" WHERE Descricao like :wordsearch                                                           "),
    };
}

// The one line of the currency lookup.
inline QString pesquisaMoeda()
{
    // Unlike the other lookups this has no WHERE and no `wordsearch` parameter, so it lists every
    // currency and there is nothing to bind. It is a single string, not a list of lines.
    return QStringLiteral(
        "SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        ");
}

} // namespace korva::report::sql
