SELECT Nome FROM KORVA_MAT.Material WHERE Codigo_Material = :1
AND ( codigo_grupo = decode(2,0,codigo_grupo,2) and  codigo_familia = decode(1,0,codigo_familia,1))
