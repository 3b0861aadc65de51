#pragma once

#include "platform/db/ParamList.h"
#include "platform/db/Session.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korva::db {

class Query;

// The database component that queries reach by its alias. It holds at most one session:
// an adopted one (the host's handle; dropping it never closes it) or one of its own login,
// made from its parameters and the installation settings when a query first needs it.
class Database {
public:
    explicit Database(const QString &databaseName = QString());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The alias; queries find the component by it without regard to case.
    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    const QString &driverName() const { return m_driverName; }
    void setDriverName(const QString &name) { m_driverName = name; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    const QString &sessionName() const { return m_sessionName; }
    void setSessionName(const QString &name) { m_sessionName = name; }

    const ParamList &params() const { return m_params; }
    // Refused while a session is attached.
    void setParams(const ParamList &params);

    // Adopts a session (closing whatever was attached first) or, with nullptr, drops it.
    // A session of another name is refused and the component stays closed.
    Session *handle() const;
    void setHandle(Session *session);

    bool connected() const;
    bool isAdopted() const { return m_adopted != nullptr; }
    // Logs in from the parameters unless a session is attached; runs afterConnect.
    void open();
    // Closes the queries, then logs out an own login or drops an adopted handle.
    void close();
    // Closes every query open on the component.
    void closeDataSets();

    // The attached session, logging in first when there is none.
    Session &session();

    // Runs after each login of the component's own, never after adopting a handle.
    std::function<void(Database &)> afterConnect;

    // The component with that alias, compared without regard to case; nullptr if none.
    static Database *find(const QString &databaseName);

private:
    friend class Query;
    void attachQuery(Query *query);
    void detachQuery(Query *query);

    QString m_databaseName;
    QString m_driverName = QStringLiteral("ORACLE");
    QString m_sessionName = QStringLiteral("Default");
    bool m_loginPrompt = false;
    ParamList m_params;
    std::unique_ptr<Session> m_own;
    Session *m_adopted = nullptr;
    std::weak_ptr<const void> m_adoptedAlive;
    std::vector<Query *> m_queries;
};

} // namespace korva::db
