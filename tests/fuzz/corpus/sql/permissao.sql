select sequencial_categoria_entrada from korva_mat.categoria_entrada_usuario 
 where sequencial_categoria_entrada = :sequencial_categoria_entrada and usuario = USER 
