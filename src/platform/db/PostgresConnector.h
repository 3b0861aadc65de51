#pragma once

#include "platform/db/Connector.h"

namespace korva::db {

// "postgresql://[user[:pw]@][host][:port]/dbname[?host=/socket/dir]" (or "postgres://"): through
// Qt's QPSQL on libpq, whose own connection the session uses too (values apart, cursors, cancel).
class PostgresConnector final : public Connector {
public:
    PostgresConnector(QString address, QString user, QString password);

    Driver driver() const override { return Driver::Libpq; }
    QSqlDatabase add(const QString &name) const override;
    Dialect dialect(const QSqlDatabase &) const override { return Dialect::PostgreSQL; }
    // What interrupt() and a cancel need: the cancel object and the socket.
    void prepare(Session &session) const override;

private:
    QString m_address;
    QString m_password;
};

} // namespace korva::db
