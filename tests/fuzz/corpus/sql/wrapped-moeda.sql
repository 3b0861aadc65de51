SELECT * FROM (
SELECT I.CODIGO_INDICE "Código",        I.DESCRICAO "Descrição"   FROM KORVA_FIN.INDICE I        
)
/* Clausula WHERE */
WHERE Upper("Descrição") LIKE '%D''ÁVILA%' 
/* Clausula ORDER BY */
ORDER BY "Código"
