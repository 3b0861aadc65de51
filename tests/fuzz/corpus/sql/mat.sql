 Select Codigo_Material "Código", Nome "Material"                                      
   FROM KORVA_MAT.Material
 WHERE Nome like :wordsearch                                                           
   AND Codigo_Familia = Decode(:codigo_familia, 0, Codigo_Familia, :codigo_familia)  
   AND Codigo_Grupo = Decode(:codigo_grupo, 0, Codigo_Grupo, :codigo_grupo) 
