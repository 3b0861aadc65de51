#pragma once

#include "platform/core/Error.h"
#include "platform/db/Dialect.h"
#include "platform/db/Driver.h"

#include <QSqlDatabase>
#include <QString>

namespace korva::db {

class Session;

// How one engine's connections open: the Qt connection set for the address and login, the
// dialect of the server it reached, and the engine's own set-up of the new session. Session::open
// chooses the connector by the address's scheme and does what every engine shares (the names,
// the driver's checks, the handle, the connect hooks).
class Connector {
public:
    virtual ~Connector() = default;
    Connector(const Connector &) = delete;
    Connector &operator=(const Connector &) = delete;

    // The user the session keeps.
    const QString &user() const { return m_user; }
    virtual Driver driver() const = 0;
    // Adds the Qt connection `name`, set for the address and login but not open. Throws
    // DatabaseError, before any connection is made, for an address or driver it cannot use.
    virtual QSqlDatabase add(const QString &name) const = 0;
    // The dialect of the server the open connection reached; throws DatabaseError for one the
    // module does not speak.
    virtual Dialect dialect(const QSqlDatabase &db) const = 0;
    // The engine's set-up of the session's open connection, before the connect hooks.
    virtual void prepare(Session &session) const;

    // Oracle's drivers come with the installation, not with Debian's Qt (docs/ORACLE.md); the
    // others with the packages scripts/setup lists.
    static DatabaseError driverMissing(const QString &driver);

protected:
    explicit Connector(QString user);
    // The driver's name, once it is known to be there (Qt only warns on standard error otherwise).
    static QString installedDriver(const QString &driver);

private:
    QString m_user;
};

} // namespace korva::db
