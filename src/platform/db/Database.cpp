/*
 * Ties an alias to at most one session and lets queries find it through a process-wide list kept
 * by the constructor and destructor. A query's call to session() gives the adopted session, or
 * logs in through open() on first use. Closing runs the other way: queries first, then the session
 * they read from.
 */
#include "platform/db/Database.h"

#include "platform/core/Error.h"
#include "platform/db/InstallationSettings.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace korva::db {

namespace {

std::vector<Database *> &registry()
{
    // Built on first use, inside the first Database constructor, so it also outlives components
    // with static storage.
    static std::vector<Database *> list;
    return list;
}

} // namespace

Database::Database(const QString &databaseName) : m_databaseName(databaseName) { registry().push_back(this); }

Database::~Database()
{
    close();
    std::erase(registry(), this);
}

Database *Database::find(const QString &databaseName)
{
    // With duplicate aliases the earliest registered component wins.
    for (Database *db : registry())
        if (db->m_databaseName.compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Database::setParams(const ParamList &params)
{
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    m_params = params;
}

Session *Database::handle() const
{
    if (m_adopted)
        return m_adoptedAlive.expired() ? nullptr : m_adopted;
    return m_own.get();
}

void Database::setHandle(Session *session)
{
    close();
    if (!session)
        return;
    if (session->name().compare(m_sessionName, Qt::CaseInsensitive) != 0)
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    m_adopted = session;
    m_adoptedAlive = session->liveness();
}

// An adopted session that has ended still counts, so open() does not quietly log in instead;
// close() or setHandle() clears it.
bool Database::connected() const { return m_own != nullptr || m_adopted != nullptr; }

void Database::open()
{
    if (connected())
        return;
    const InstallationSettings settings = InstallationSettings::load();
    const QString server = m_params.value(QStringLiteral("SERVER NAME")).value_or(QString());
    const QString user = m_params.value(QStringLiteral("USER NAME")).value_or(QString());
    const QString password = m_params.value(QStringLiteral("PASSWORD")).value_or(QString());
    // Each setting falls back on its own: with only SERVER NAME given, user and password come from
    // the installation settings.
    const QString address = server.isEmpty() ? settings.server : server;
    if (address.isEmpty())
        throw DatabaseError(QStringLiteral("No server is configured for database %1").arg(m_databaseName));
    // Stored before afterConnect runs, so a hook calling session() gets this login and does not
    // start another.
    m_own = Session::open(address, user.isEmpty() ? settings.user : user,
                          password.isEmpty() ? settings.password : password, m_sessionName);
    // A failing set-up leaves the login in place; the caller's query fails with it.
    if (afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    closeDataSets();
    m_own.reset();
    m_adopted = nullptr;
    m_adoptedAlive.reset();
}

void Database::closeDataSets()
{
    // Closing a query detaches it, so work on a copy.
    const std::vector<Query *> queries = m_queries;
    for (Query *q : queries)
        q->close();
}

Session &Database::session()
{
    if (m_adopted) {
        if (m_adoptedAlive.expired())
            throw DatabaseError(QStringLiteral("The adopted database session has been closed"));
        return *m_adopted;
    }
    open();
    return *m_own;
}

void Database::attachQuery(Query *query)
{
    // Attaching twice keeps one entry, so closeDataSets() closes each query once.
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end())
        m_queries.push_back(query);
}

void Database::detachQuery(Query *query) { std::erase(m_queries, query); }

} // namespace korva::db
