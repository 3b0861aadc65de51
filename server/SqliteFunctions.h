#pragma once

namespace korva::db {
class Session;
}

namespace korva::standin {

// Registers the stand-in's server objects as SQL functions of the SQLite connection of
// `session`, under the names the dialect adapter gives them (docs/DIALECT.md): ora_user,
// ora_sysdate, ora_set_role, korva__set_nls_parameters, korva__pkg_korva__set_empresa,
// korva__pkg_korva__get_empresa, korva__permissao_empresa, korva__pkg_erro__mensagem_erro,
// korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia and __zera_inconsistencia;
// plus korva_sessao, the connection's session id behind korva.korva_session. The state of
// one connection (user, session id, current company) lives as long as its functions.
void registerSqliteFunctions(db::Session &session);

} // namespace korva::standin
