select /*PRG# 6247*/ * from(
select codigo_empresa,
       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
from korva_fis.empresa
where KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1
union all
select 0, '<Todas>' from dual
)order by razao_social
