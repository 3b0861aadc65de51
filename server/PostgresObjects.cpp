#include "server/PostgresObjects.h"

#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "server/Schema.h"
#include "server/StandIn.h"

#include <QSqlQuery>
#include <QVariant>
#include <functional>

namespace korva::standin {

QStringList postgresFunctionStatements()
{
    return {
        // Oracle's USER is the login, whatever role is set.
        QStringLiteral("CREATE FUNCTION public.ora_user() RETURNS text LANGUAGE sql STABLE AS $$\n"
                       "  SELECT upper(session_user::text)\n"
                       "$$"),
        // Like SYSDATE: one value per statement, whole seconds (truncated, as Oracle's DATE).
        QStringLiteral("CREATE FUNCTION public.ora_sysdate() RETURNS timestamp LANGUAGE sql STABLE AS $$\n"
                       "  SELECT date_trunc('second', statement_timestamp()::timestamp\n"
                       "         + coalesce((SELECT segundos FROM korva.desvio_relogio LIMIT 1), 0) * interval '1 second')\n"
                       "$$"),
        // Runs as its owner: korva.papel is not readable by the users.
        QStringLiteral("CREATE FUNCTION public.ora_set_role(p_role text, p_password text) RETURNS void\n"
                       "LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$\n"
                       "DECLARE\n"
                       "  v_hash text;\n"
                       "BEGIN\n"
                       "  SELECT p.senha_sha256 INTO v_hash FROM korva.papel p WHERE upper(p.nome) = upper(p_role);\n"
                       "  IF NOT FOUND THEN\n"
                       "    RAISE EXCEPTION 'ORA-01924: role ''%'' not granted or does not exist', upper(p_role)\n"
                       "      USING ERRCODE = '42704';\n"
                       "  END IF;\n"
                       "  IF lower(v_hash) IS DISTINCT FROM\n"
                       "     encode(sha256(convert_to(coalesce(p_password, ''), 'UTF8')), 'hex') THEN\n"
                       "    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', upper(p_role)\n"
                       "      USING ERRCODE = '28P01';\n"
                       "  END IF;\n"
                       "END\n"
                       "$$"),
        QStringLiteral("CREATE FUNCTION korva.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$\n"
                       "BEGIN\n"
                       "  PERFORM set_config('datestyle', 'ISO, DMY', false);\n"
                       "END\n"
                       "$$"),
        // The current company is a setting of the backend: private to the session.
        QStringLiteral("CREATE FUNCTION korva.pkg_korva__set_empresa(p_empresa numeric) RETURNS void\n"
                       "LANGUAGE plpgsql AS $$\n"
                       "BEGIN\n"
                       "  PERFORM set_config('korva.empresa', coalesce(p_empresa::text, ''), false);\n"
                       "END\n"
                       "$$"),
        QStringLiteral("CREATE FUNCTION korva.pkg_korva__get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$\n"
                       "  SELECT nullif(current_setting('korva.empresa', true), '')::numeric\n"
                       "$$"),
        QStringLiteral("CREATE FUNCTION korva.permissao_empresa(p_empresa numeric) RETURNS integer\n"
                       "LANGUAGE sql STABLE AS $$\n"
                       "  SELECT CASE WHEN EXISTS (SELECT 1 FROM korva.usuario_empresa u\n"
                       "    WHERE u.usuario = upper(session_user::text) AND u.codigo_empresa = p_empresa)\n"
                       "  THEN 1 ELSE 0 END\n"
                       "$$"),
        // The longest excerpt wins; a matching excerpt with a null message gives null.
        QStringLiteral("CREATE FUNCTION korva.pkg_erro__mensagem_erro(p_texto text) RETURNS text\n"
                       "LANGUAGE plpgsql STABLE AS $$\n"
                       "DECLARE\n"
                       "  v_mensagem text;\n"
                       "BEGIN\n"
                       "  SELECT m.mensagem INTO v_mensagem FROM korva.mensagem_erro m\n"
                       "   WHERE length(m.trecho) > 0 AND strpos(p_texto, m.trecho) > 0\n"
                       "   ORDER BY length(m.trecho) DESC, m.trecho LIMIT 1;\n"
                       "  IF FOUND THEN\n"
                       "    RETURN v_mensagem;\n"
                       "  END IF;\n"
                       "  RETURN p_texto;\n"
                       "END\n"
                       "$$"),
        QStringLiteral("CREATE FUNCTION korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void\n"
                       "LANGUAGE sql AS $$\n"
                       "  INSERT INTO korva_fis.inconsistencia_contabilizacao\n"
                       "    (codigo_empresa, data, chave, especie, documento, descricao_erro)\n"
                       "  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro\n"
                       "    FROM korva_fis.inconsistencia_pendente\n"
                       "$$"),
        QStringLiteral("CREATE FUNCTION korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void\n"
                       "LANGUAGE sql AS $$\n"
                       "  DELETE FROM korva_fis.inconsistencia_pendente\n"
                       "$$"),
    };
}

QStringList postgresGrantStatements()
{
    const QString group = QLatin1String(kPostgresGroupRole);
    const QString schemas = Schema::schemaNames().join(QStringLiteral(", "));
    return {
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schemas, group),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schemas, group),
        QStringLiteral("REVOKE ALL ON korva.papel FROM %1").arg(group),
        QStringLiteral("GRANT INSERT, UPDATE, DELETE ON korva.korva_session, korva_fis.inconsistencia_contabilizacao,"
                       " korva_fis.inconsistencia_pendente TO %1")
            .arg(group),
    };
}

namespace {

bool exists(db::Session &admin, const QString &sql, const QStringList &values)
{
    QSqlQuery query(admin.connection());
    query.prepare(sql);
    for (const QString &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw db::sqlErrorToException(query.lastError());
    return query.next();
}

bool roleExists(db::Session &admin, const QString &name)
{
    return exists(admin, QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?"), {name});
}

bool isMember(db::Session &admin, const QString &member, const QString &group)
{
    return exists(admin,
                  QStringLiteral("SELECT 1 FROM pg_catalog.pg_auth_members m"
                                 " JOIN pg_catalog.pg_roles g ON g.oid = m.roleid"
                                 " JOIN pg_catalog.pg_roles r ON r.oid = m.member"
                                 " WHERE r.rolname = ? AND g.rolname = ?"),
                  {member, group});
}

// Another session may create or change the same role between our check and our statement
// ("already exists", "tuple concurrently updated"): look again and redo.
void ensureRole(db::Session &admin, const QString &name, const QStringList &create,
                const std::function<QStringList()> &update)
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            for (const QString &statement : roleExists(admin, name) ? update() : create)
                admin.execNative(statement);
            return;
        } catch (const DatabaseError &) {
            if (attempt == kAttempts)
                throw;
        }
    }
}

} // namespace

void ensurePostgresGroupRole(db::Session &admin)
{
    const QString group = QLatin1String(kPostgresGroupRole);
    ensureRole(admin, group, {QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(group)}, [] { return QStringList(); });
}

void ensurePostgresLoginRole(db::Session &admin, const QString &name, const QString &password)
{
    const QString role = db::quoteIdentifier(name);
    const QString secret = db::quoteLiteral(password);
    const QString group = QLatin1String(kPostgresGroupRole);
    ensureRole(admin, name,
               {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3").arg(role, secret, group)},
               [&] {
                   QStringList update{QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(role, secret)};
                   if (!isMember(admin, name, group))
                       update << QStringLiteral("GRANT %1 TO %2").arg(group, role);
                   return update;
               });
}

} // namespace korva::standin
