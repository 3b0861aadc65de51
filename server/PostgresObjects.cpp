#include "server/PostgresObjects.h"

#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "server/Schema.h"
#include "server/StandIn.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

namespace korva::standin {

QStringList postgresFunctionStatements()
{
    // Every function runs on a fixed search path with pg_catalog first, so that a caller's
    // own objects (a pg_temp.text, a cast or an operator of theirs) never stand in for what
    // the body names; the names are schema-qualified besides. "integer", "numeric",
    // "timestamp" and "interval" are keywords that always mean pg_catalog's types; "text" is not.
    const QString path = QStringLiteral("SET search_path = pg_catalog, pg_temp");
    return {
        // Oracle's USER is the login, whatever role is set.
        QStringLiteral("CREATE FUNCTION public.ora_user() RETURNS pg_catalog.text LANGUAGE sql STABLE %1 AS $$\n"
                       "  SELECT pg_catalog.upper(CAST(session_user AS pg_catalog.text))\n"
                       "$$")
            .arg(path),
        // Like SYSDATE: one value per statement, whole seconds (truncated, as Oracle's DATE).
        QStringLiteral("CREATE FUNCTION public.ora_sysdate() RETURNS timestamp LANGUAGE sql STABLE %1 AS $$\n"
                       "  SELECT pg_catalog.date_trunc('second', CAST(pg_catalog.statement_timestamp() AS timestamp)\n"
                       "         OPERATOR(pg_catalog.+) (CAST(coalesce((SELECT d.segundos FROM korva.desvio_relogio d\n"
                       "           LIMIT 1), 0) AS double precision) OPERATOR(pg_catalog.*) interval '1 second'))\n"
                       "$$")
            .arg(path),
        // Runs as its owner: korva.papel is not readable by the users.
        QStringLiteral(
            "CREATE FUNCTION public.ora_set_role(p_role pg_catalog.text, p_password pg_catalog.text)\n"
            "RETURNS void LANGUAGE plpgsql SECURITY DEFINER %1 AS $$\n"
            "DECLARE\n"
            "  v_hash pg_catalog.text;\n"
            "BEGIN\n"
            "  SELECT p.senha_sha256 INTO v_hash FROM korva.papel p\n"
            "   WHERE pg_catalog.upper(p.nome) OPERATOR(pg_catalog.=) pg_catalog.upper(p_role);\n"
            "  IF NOT FOUND THEN\n"
            "    RAISE EXCEPTION 'ORA-01924: role ''%'' not granted or does not exist', pg_catalog.upper(p_role)\n"
            "      USING ERRCODE = '42704';\n"
            "  END IF;\n"
            "  IF pg_catalog.lower(v_hash) IS DISTINCT FROM pg_catalog.encode(pg_catalog.sha256(\n"
            "       pg_catalog.convert_to(coalesce(p_password, ''), 'UTF8')), 'hex') THEN\n"
            "    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', pg_catalog.upper(p_role)\n"
            "      USING ERRCODE = '28P01';\n"
            "  END IF;\n"
            "END\n"
            "$$")
            .arg(path),
        QStringLiteral("CREATE FUNCTION korva.set_nls_parameters() RETURNS void LANGUAGE plpgsql %1 AS $$\n"
                       "BEGIN\n"
                       "  PERFORM pg_catalog.set_config('datestyle', 'ISO, DMY', false);\n"
                       "END\n"
                       "$$")
            .arg(path),
        // The current company is a setting of the backend: private to the session.
        QStringLiteral(
            "CREATE FUNCTION korva.pkg_korva__set_empresa(p_empresa numeric) RETURNS void\n"
            "LANGUAGE plpgsql %1 AS $$\n"
            "BEGIN\n"
            "  PERFORM pg_catalog.set_config('korva.empresa', coalesce(CAST(p_empresa AS pg_catalog.text), ''),\n"
            "                                false);\n"
            "END\n"
            "$$")
            .arg(path),
        QStringLiteral("CREATE FUNCTION korva.pkg_korva__get_empresa() RETURNS numeric LANGUAGE sql STABLE %1 AS $$\n"
                       "  SELECT CAST(nullif(pg_catalog.current_setting('korva.empresa', true), '') AS numeric)\n"
                       "$$")
            .arg(path),
        QStringLiteral("CREATE FUNCTION korva.permissao_empresa(p_empresa numeric) RETURNS integer\n"
                       "LANGUAGE sql STABLE %1 AS $$\n"
                       "  SELECT CASE WHEN EXISTS (SELECT 1 FROM korva.usuario_empresa u\n"
                       "    WHERE CAST(u.usuario AS pg_catalog.text)\n"
                       "          OPERATOR(pg_catalog.=) pg_catalog.upper(CAST(session_user AS pg_catalog.text))\n"
                       "      AND CAST(u.codigo_empresa AS numeric) OPERATOR(pg_catalog.=) p_empresa)\n"
                       "  THEN 1 ELSE 0 END\n"
                       "$$")
            .arg(path),
        // The longest excerpt wins; a matching excerpt with a null message gives null.
        QStringLiteral(
            "CREATE FUNCTION korva.pkg_erro__mensagem_erro(p_texto pg_catalog.text) RETURNS pg_catalog.text\n"
            "LANGUAGE plpgsql STABLE %1 AS $$\n"
            "DECLARE\n"
            "  v_mensagem pg_catalog.text;\n"
            "BEGIN\n"
            "  SELECT m.mensagem INTO v_mensagem FROM korva.mensagem_erro m\n"
            "   WHERE pg_catalog.length(m.trecho) OPERATOR(pg_catalog.>) 0\n"
            "     AND pg_catalog.strpos(p_texto, CAST(m.trecho AS pg_catalog.text)) OPERATOR(pg_catalog.>) 0\n"
            "   ORDER BY pg_catalog.length(m.trecho) DESC, m.trecho LIMIT 1;\n"
            "  IF FOUND THEN\n"
            "    RETURN v_mensagem;\n"
            "  END IF;\n"
            "  RETURN p_texto;\n"
            "END\n"
            "$$")
            .arg(path),
        QStringLiteral("CREATE FUNCTION korva_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void\n"
                       "LANGUAGE sql %1 AS $$\n"
                       "  INSERT INTO korva_fis.inconsistencia_contabilizacao\n"
                       "    (codigo_empresa, data, chave, especie, documento, descricao_erro)\n"
                       "  SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro\n"
                       "    FROM korva_fis.inconsistencia_pendente p\n"
                       "$$")
            .arg(path),
        QStringLiteral("CREATE FUNCTION korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void\n"
                       "LANGUAGE sql %1 AS $$\n"
                       "  DELETE FROM korva_fis.inconsistencia_pendente\n"
                       "$$")
            .arg(path),
    };
}

QString postgresSearchPath()
{
    // pg_catalog first, and no schema that a user may create in (public, a schema of their own):
    // an operator or function planted there with a closer argument type would be chosen over
    // pg_catalog's wherever the path reaches it. pg_temp last, for tables only. Only where the
    // stand-in is: a database of other programs keeps its own path.
    const QString path =
        QStringLiteral("pg_catalog, %1, pg_temp").arg(Schema::schemaNames().join(QStringLiteral(", ")));
    return QStringLiteral("SELECT pg_catalog.set_config('search_path', %1, false) WHERE EXISTS"
                          " (SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = %2)")
        .arg(db::quoteLiteral(path), db::quoteLiteral(Schema::schemaNames().constFirst()));
}

QStringList postgresGrantStatements(const QString &groupRole)
{
    const QString group = db::quoteIdentifier(groupRole);
    const QString schemas = Schema::schemaNames().join(QStringLiteral(", "));
    return {
        // The stand-in's own functions live in public (docs/DIALECT.md): nobody else creates
        // there, on servers before PostgreSQL 15 either.
        QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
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

QString postgresGroupRole(db::Session &session)
{
    // Roles are the cluster's; the group is named after the database, so that each database
    // of one server has its own users. Past the server's 63 bytes a hash keeps names apart.
    constexpr qsizetype kMaxBytes = 63;
    QSqlQuery query(session.connection());
    if (!query.exec(QStringLiteral("SELECT pg_catalog.current_database()")) || !query.next())
        throw db::sqlErrorToException(query.lastError());
    const QString database = query.value(0).toString();
    const QString prefix = QStringLiteral("korva_usuario_");
    QString name = prefix + database;
    if (name.toUtf8().size() <= kMaxBytes)
        return name;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    QString kept = database;
    while ((prefix + kept + QLatin1Char('_') + hash).toUtf8().size() > kMaxBytes)
        kept.chop(1);
    return prefix + kept + QLatin1Char('_') + hash;
}

void ensurePostgresGroupRole(db::Session &admin)
{
    const QString group = postgresGroupRole(admin);
    ensureRole(admin, group, {QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(db::quoteIdentifier(group))},
               [] { return QStringList(); });
}

void ensurePostgresLoginRole(db::Session &admin, const QString &name, const QString &password)
{
    const QString role = db::quoteIdentifier(name);
    // The server logs a statement that fails (two sessions changing the role at once) with its
    // text: it gets the password's verifier, never the password.
    const QString verifier = admin.postgresPasswordVerifier(name, password);
    const QString secret = db::quoteLiteral(verifier.isEmpty() ? password : verifier);
    const QString groupName = postgresGroupRole(admin);
    const QString group = db::quoteIdentifier(groupName);
    ensureRole(admin, name, {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3").arg(role, secret, group)},
               [&] {
                   QStringList update{QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(role, secret)};
                   if (!isMember(admin, name, groupName))
                       update << QStringLiteral("GRANT %1 TO %2").arg(group, role);
                   return update;
               });
}

} // namespace korva::standin
