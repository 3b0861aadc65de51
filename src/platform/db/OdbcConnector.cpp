/*
 * Connects through QODBC and fits the session to the server behind the data source. The
 * constructor builds the connection text and add() registers a database with it. dialect() and
 * prepare() need an open connection, because they ask the driver about the server.
 */
#include "platform/db/OdbcConnector.h"

#include "platform/db/Odbc.h"
#include "platform/db/Session.h"

#include <QSqlDriver>
#include <QVariant>

namespace korva::db {

// The parameter has been moved from by now, so the login is read back from the base class.
OdbcConnector::OdbcConnector(const QString &source, QString user, const QString &password)
    : Connector(std::move(user)), m_text(odbc::connectionText(source, this->user(), password))
{}

QSqlDatabase OdbcConnector::add(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(installedDriver(QStringLiteral("QODBC")), name);
    db.setDatabaseName(m_text);
    return db;
}

Dialect OdbcConnector::dialect(const QSqlDatabase &db) const
{
    const QSqlDriver::DbmsType type = db.driver()->dbmsType();
    if (type == QSqlDriver::PostgreSQL)
        return Dialect::PostgreSQL;
    if (type == QSqlDriver::Oracle)
        return Dialect::Oracle;
    const QVariant handle = db.driver()->handle();
    // constData() points at the stored handle, hence the extra dereference.
    const QString product = odbc::serverProduct(*static_cast<void *const *>(handle.constData()));
    throw DatabaseError(QStringLiteral("The ODBC data source reaches a %1 server; the module works "
                                       "with Oracle and PostgreSQL")
                            .arg(product));
}

void OdbcConnector::prepare(Session &session) const
{
    session.m_resultsApart = odbc::concurrentStatements(session.driverHandle()) != 1;
}

} // namespace korva::db
