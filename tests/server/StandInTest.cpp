/*
 * Gives each test a fresh database, one administrator session and user sessions kept by alias.
 * createStandIn comes first, since connect needs its server and administrator; value and exec then
 * reach a user's session through the component registered under the alias. The admin helpers
 * bypass those components and turn Qt's SQL errors into exceptions.
 */
#include "StandInTest.h"

#include "platform/db/SqlError.h"

#include <QSqlQuery>

namespace korva::test {

namespace {

// Users' roles are cluster-wide and test programs run side by side: every one of them gives
// the same password, the one of this run's throwaway server.
QString userPassword() { return qEnvironmentVariable("KORVA_TEST_PG_PASSWORD"); }

} // namespace

void StandInTest::SetUp() { standin::install(); }

void StandInTest::TearDown()
{
    m_sessions.clear();
    admin.reset();
}

void StandInTest::createStandIn(standin::Content content, qint64 rows)
{
    server = freshServer(GetParam());
    admin = db::Session::open(server.address, server.adminUser, server.adminPassword, QStringLiteral("admin"));
    standin::create(*admin, content, rows);
}

// The returned reference lasts until the same alias is connected again or TearDown runs.
db::Session &StandInTest::connect(const QString &alias, const QString &user)
{
    // Users are remembered by name, not alias: MARIA connected as "vitima" and then as "aberta" is
    // created once but gets two sessions.
    if (!m_users.contains(user)) {
        standin::createUser(*admin, user, userPassword());
        m_users << user;
    }
    UserSession &entry = m_sessions[alias];
    entry.session = db::Session::open(server.address, user, isSqlite() ? QString() : userPassword());
    entry.database = std::make_unique<db::Database>(alias);
    entry.database->setHandle(entry.session.get());
    return *entry.session;
}

QVariant StandInTest::value(const QString &alias, const QStringList &sql, const Bind &bind)
{
    db::Query query(alias);
    query.setSql(sql);
    // An empty Bind tests false, so statements without parameters need none.
    if (bind)
        bind(query);
    query.open();
    return query.isEmpty() ? QVariant() : query.field(0).value();
}

void StandInTest::exec(const QString &alias, const QStringList &sql, const Bind &bind)
{
    db::Query query(alias);
    query.setSql(sql);
    if (bind)
        bind(query);
    query.execSql();
}

void StandInTest::adminExec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(admin->connection());
    if (!query.prepare(sql))
        throw db::sqlErrorToException(query.lastError());
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw db::sqlErrorToException(query.lastError());
}

QVariant StandInTest::adminValue(const QString &sql)
{
    QSqlQuery query(admin->connection());
    if (!query.exec(sql))
        throw db::sqlErrorToException(query.lastError());
    // A fresh result stands before its first row, so next() must succeed before value(0) can be
    // read.
    return query.next() ? query.value(0) : QVariant();
}

qint64 StandInTest::adminCount(const QString &table)
{
    // A table name can't be a bound value, so it is joined into the text.
    return adminValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

} // namespace korva::test
