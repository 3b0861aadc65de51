#pragma once

#include <QStringList>

namespace korva::db {
class Session;
}

namespace korva::standin {

// The server objects of the stand-in on PostgreSQL, under the names the dialect adapter
// gives them (docs/DIALECT.md): public.ora_user, ora_sysdate, ora_set_role and, per
// package member or schema function, korva.set_nls_parameters, korva.pkg_korva__set_empresa,
// korva.pkg_korva__get_empresa, korva.permissao_empresa, korva.pkg_erro__mensagem_erro,
// korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia and __zera_inconsistencia.
QStringList postgresFunctionStatements();

// What the group role may do in this database: read every table but korva.papel (only
// ora_set_role reads it, as its owner), write the session rows and the inconsistencies; and
// nobody may create in public, where the stand-in's own functions are.
QStringList postgresGrantStatements(const QString &groupRole);

// The statement that every PostgreSQL session runs first: on a database that holds the
// stand-in, its search path becomes pg_catalog, then the stand-in's schemas, pg_temp last;
// nothing a user may create in.
QString postgresSearchPath();

// Roles belong to the whole cluster, so other databases (and other test programs running at
// the same moment) may have created them already: both tolerate that.
void ensurePostgresGroupRole(db::Session &admin);
void ensurePostgresLoginRole(db::Session &admin, const QString &name, const QString &password);

} // namespace korva::standin
