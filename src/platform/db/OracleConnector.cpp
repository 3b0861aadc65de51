/*
 * Registers a QOCI database under the given name and hands it the connect string, user and
 * password as separate values; opening it is left to the caller.
 */
#include "platform/db/OracleConnector.h"

namespace korva::db {

OracleConnector::OracleConnector(QString connectString, QString user, QString password)
    : Connector(std::move(user)), m_connectString(std::move(connectString)), m_password(std::move(password))
{}

QSqlDatabase OracleConnector::add(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(installedDriver(QStringLiteral("QOCI")), name);
    db.setDatabaseName(m_connectString);
    db.setUserName(user());
    db.setPassword(m_password);
    return db;
}

} // namespace korva::db
