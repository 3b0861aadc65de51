delete korva.korva_session where name like '*BDE*%'
