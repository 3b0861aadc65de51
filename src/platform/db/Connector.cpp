/*
 * Holds what every engine's connector shares: the login user, an empty default set-up, and a
 * driver check that throws when Qt lacks the driver.
 */
#include "platform/db/Connector.h"

namespace korva::db {

Connector::Connector(QString user) : m_user(std::move(user)) {}

void Connector::prepare(Session &) const {}

DatabaseError Connector::driverMissing(const QString &driver)
{
    const bool oracle = driver == QLatin1String("QOCI") || driver == QLatin1String("QODBC");
    return DatabaseError(QStringLiteral("the %1 driver is not installed: see %2")
                             .arg(driver, oracle ? QStringLiteral("docs/ORACLE.md") : QStringLiteral("scripts/setup")));
}

QString Connector::installedDriver(const QString &driver)
{
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw driverMissing(driver);
    // Handing the name back lets a caller check and use it in one expression.
    return driver;
}

} // namespace korva::db
