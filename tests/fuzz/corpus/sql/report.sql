select X.*,
       sum(X.total) over (partition by X.codigo_material) Total_P_Material,
       sum(X.total) over () Total_Geral,
       sum(X.total) over (partition by X.codigo_fornecedor) Total_P_Fornecedor,
       decode(X.codigo_indice, X.moeda_nacional, X.total, 0) v_moeda_nacional
  from (select n.sequencial_nota_entrada,
               n.data_entrada,
               n.sequencial_categoria_entrada || ' - ' || c.descricao descricao_categoria,
               md.codigo modelo_documento,
               fn.codigo_fornecedor,
               fn.razao_social,
               i.codigo_material,
               round(i.valor_unitario_item * i.quantidade, 2) valor_total_item,
               USER usuario,
               inf.cifra,
               n.codigo_indice,
               cs.moeda_nacional,
               nvl(i.valor_ipi,0) valor_ipi,
               nvl(i.valor_desconto_item,0) + nvl(i.desconto_nota,0) desconto,
               decode(n.valor_desconto, 0, i.valor_mercadoria,
                      decode(nvl(i.rateio_desconto,0), 0, i.valor_mercadoria + n.valor_desconto, i.valor_mercadoria)) valor_mercadoria,
               i.valor_mercadoria + nvl(i.valor_ipi,0) - (nvl(i.valor_desconto_item,0) + nvl(i.desconto_nota,0)) total
          from korva_mat.nota_entrada n,
               korva_mat.categoria_nota_entrada c,
               korva_fis.modelo_documento_efd md,
               korva_mat.fornecedor fn,
               korva_mat.item_entrada i,
               korva_mat.material m,
               korva_fin.indice inf,
               (select * from KORVA.CONFIG_KORVA where ROWNUM = 1) cs
         where fn.codigo_fornecedor = n.codigo_fornecedor
           and n.sequencial_nota_entrada = i.sequencial_nota_entrada
           and n.sequencial_categoria_entrada = c.sequencial_categoria_entrada
           and n.id_modelo_documento_efd = md.id_modelo_documento_efd(+)
           and m.codigo_material = i.codigo_material
           and n.codigo_indice = inf.codigo_indice(+)
           and n.data_entrada between :dt_inicial and :dt_final
           and m.codigo_familia = decode(:familia, 0, m.codigo_familia, :familia)
           and fn.codigo_fornecedor = decode(:codigo_fornecedor, 0, fn.codigo_fornecedor, :codigo_fornecedor)
           and KORVA.PERMISSAO_EMPRESA(n.codigo_empresa) = 1
           and (:aplicacao_direta = 2 or (:aplicacao_direta <> 2 and i.aplicacao_direta = :aplicacao_direta))
           and (c.UTILIZA_PERMISSAO_USUARIO = 0 or
                (c.UTILIZA_PERMISSAO_USUARIO = 1 and
                 exists (select 1
                           from KORVA_MAT.CATEGORIA_ENTRADA_USUARIO ceu
                          where ceu.SEQUENCIAL_CATEGORIA_ENTRADA = n.sequencial_categoria_entrada
                            and ceu.USUARIO = USER)))
       ) X
order by X.data_entrada, X.sequencial_nota_entrada, X.Razao_Social
