#pragma once

#include "platform/db/Connector.h"

namespace korva::db {

// "odbc:<dsn>" or "odbc:DSN=<dsn>;KEY=value;...": through QODBC, speaking the dialect of the
// server the data source reaches (Oracle or PostgreSQL).
class OdbcConnector final : public Connector {
public:
    // QODBC would append the login unquoted, where a ";" in it adds a key. A login that cannot
    // travel is refused here, before any connection is made.
    OdbcConnector(const QString &source, QString user, const QString &password);

    Driver driver() const override { return Driver::Odbc; }
    QSqlDatabase add(const QString &name) const override;
    // A data source may lead to any server: speak the dialect of the one it reached.
    Dialect dialect(const QSqlDatabase &db) const override;
    void prepare(Session &session) const override;

private:
    QString m_text; // the connection text, login included
};

} // namespace korva::db
