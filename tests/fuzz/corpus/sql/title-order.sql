 Select Codigo_Familia "Código", Nome "Família"  
    FROM KORVA_MAT.Familia                       
         where Nome like :wordsearch order by "Código" ASC /* ORDER ASC */
