select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual
