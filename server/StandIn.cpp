#include "server/StandIn.h"

#include "platform/core/Error.h"
#include "platform/db/InstallationSettings.h"
#include "platform/db/Session.h"
#include "platform/db/SqlError.h"
#include "server/DemoGenerator.h"
#include "server/DemoUsers.h"
#include "server/PostgresObjects.h"
#include "server/Schema.h"
#include "server/SqliteFunctions.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QVariant>
#include <mutex>

namespace korva::standin {

namespace {

using db::Dialect;
using db::Session;

void requireStandInEngine(const Session &session)
{
    if (session.dialect() == Dialect::Oracle)
        throw Error(QStringLiteral("The stand-in database is for SQLite and PostgreSQL; Oracle is the suite's own"));
}

void execAll(Session &session, const QStringList &statements)
{
    for (const QString &statement : statements)
        session.execNative(statement);
}

QVariant singleValue(Session &session, const QString &sql)
{
    QSqlQuery query(session.connection());
    if (!query.exec(sql))
        throw db::sqlErrorToException(query.lastError());
    return query.next() ? query.value(0) : QVariant();
}

// SQLite: the creating connection skips the disk flushes during the load (a failed load is
// thrown away anyway) and keeps more pages while it builds the indexes. Both are settings
// of this connection only; `restore` puts the previous ones back.
class SqliteLoadSettings {
public:
    explicit SqliteLoadSettings(Session &session) : m_session(session)
    {
        for (const QString &schema : Schema::schemaNames()) {
            m_saved << QStringLiteral("PRAGMA %1.synchronous = %2")
                           .arg(schema,
                                singleValue(session, QStringLiteral("PRAGMA %1.synchronous").arg(schema)).toString());
            m_saved << QStringLiteral("PRAGMA %1.cache_size = %2")
                           .arg(schema,
                                singleValue(session, QStringLiteral("PRAGMA %1.cache_size").arg(schema)).toString());
            session.execNative(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(schema));
            session.execNative(QStringLiteral("PRAGMA %1.cache_size = -262144").arg(schema));
        }
    }
    void restore() { execAll(m_session, m_saved); }

private:
    Session &m_session;
    QStringList m_saved;
};

// The failure that got us here is the one to report: SQLite may have rolled back already,
// and then ROLLBACK itself fails.
void rollbackAfterFailure(Session &session)
{
    try {
        session.execNative(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
    }
}

void createObjects(Session &admin, Content content, qint64 rows)
{
    const Dialect dialect = admin.dialect();
    execAll(admin, Schema::createStatements(dialect));
    execAll(admin, Schema::sessionStatements(dialect));
    if (dialect == Dialect::PostgreSQL) {
        execAll(admin, postgresFunctionStatements());
        execAll(admin, postgresGrantStatements(postgresGroupRole(admin)));
    }
    // The demo also has notes of the day it is made, which the window opens on.
    if (content == Content::Demo)
        DemoGenerator(admin, kDemoItemRows, QDate::currentDate()).run();
    else if (content == Content::Scale)
        DemoGenerator(admin, rows).run();
    execAll(admin, Schema::indexStatements(dialect));
    admin.execNative(QStringLiteral("ANALYZE"));
}

} // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        db::Session::setSqliteSchemas(Schema::schemaNames());
        db::Session::addConnectHook([](Session &session) {
            if (session.dialect() == Dialect::SQLite)
                registerSqliteFunctions(session);
            else if (session.dialect() == Dialect::PostgreSQL)
                session.execNative(postgresSearchPath());
        });
    });
}

CreateSummary create(Session &admin, Content content, qint64 rows)
{
    requireStandInEngine(admin);
    if (content == Content::Scale && rows < 1)
        throw Error(QStringLiteral("The number of item rows must be at least 1"));
    std::unique_ptr<SqliteLoadSettings> sqliteSettings;
    if (admin.dialect() == Dialect::SQLite) {
        install();
        // The session may have opened before install(): its views need the functions now.
        registerSqliteFunctions(admin);
        sqliteSettings = std::make_unique<SqliteLoadSettings>(admin);
    } else {
        ensurePostgresGroupRole(admin);
    }

    // One transaction: a failed creation leaves nothing half made behind.
    admin.execNative(QStringLiteral("BEGIN"));
    CreateSummary summary;
    try {
        createObjects(admin, content, rows);
        const QString rolePassword = db::InstallationSettings::load().rolePassword;
        setRolePassword(admin, rolePassword);
        summary.rolePasswordSet = !rolePassword.isEmpty();
        admin.execNative(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackAfterFailure(admin);
        if (sqliteSettings)
            sqliteSettings->restore();
        throw;
    }
    if (sqliteSettings) {
        sqliteSettings->restore();
        // The files are in WAL mode: the new data goes from the log into them now, rather than
        // when the last connection closes, and the log is emptied.
        for (const QString &schema : Schema::schemaNames())
            admin.execNative(QStringLiteral("PRAGMA %1.wal_checkpoint(TRUNCATE)").arg(schema));
    }
    return summary;
}

void setRolePassword(Session &admin, const QString &rolePassword)
{
    requireStandInEngine(admin);
    const QString role = QLatin1String(kModuleRole);
    QSqlQuery query(admin.connection());
    query.prepare(QStringLiteral("DELETE FROM korva.papel WHERE nome = ?"));
    query.addBindValue(role);
    if (!query.exec())
        throw db::sqlErrorToException(query.lastError());
    if (rolePassword.isEmpty())
        return;
    query.prepare(QStringLiteral("INSERT INTO korva.papel (nome, senha_sha256) VALUES (?, ?)"));
    query.addBindValue(role);
    query.addBindValue(
        QString::fromLatin1(QCryptographicHash::hash(rolePassword.toUtf8(), QCryptographicHash::Sha256).toHex()));
    if (!query.exec())
        throw db::sqlErrorToException(query.lastError());
}

void createUser(Session &admin, const QString &name, const QString &password)
{
    requireStandInEngine(admin);
    const QString user = name.toUpper();
    if (user.isEmpty())
        throw Error(QStringLiteral("A user needs a name"));
    if (admin.dialect() == Dialect::PostgreSQL) {
        ensurePostgresGroupRole(admin);
        ensurePostgresLoginRole(admin, user, password);
    }
    DemoUsers::grant(admin, user);
}

QList<TableCount> tableCounts(Session &session)
{
    requireStandInEngine(session);
    QStringList tables{QStringLiteral("korva.korva_session")};
    for (const Schema::Table &table : Schema::tables())
        tables << table.qualifiedName();
    QList<TableCount> counts;
    for (const QString &table : tables)
        counts.append({table, singleValue(session, QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong()});
    return counts;
}

} // namespace korva::standin
