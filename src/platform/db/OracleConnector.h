#pragma once

#include "platform/db/Connector.h"

namespace korva::db {

// "oracle:<connect string>": the suite's Oracle database through Qt's QOCI driver.
class OracleConnector final : public Connector {
public:
    OracleConnector(QString connectString, QString user, QString password);

    Driver driver() const override { return Driver::Oci; }
    QSqlDatabase add(const QString &name) const override;
    Dialect dialect(const QSqlDatabase &) const override { return Dialect::Oracle; }

private:
    QString m_connectString;
    QString m_password;
};

} // namespace korva::db
