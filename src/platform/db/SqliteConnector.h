#pragma once

#include "platform/db/Connector.h"

namespace korva::db {

// "sqlite:<folder>": the stand-in, one file per schema (Session::setSqliteSchemas) attached under
// the schema's name to an in-memory connection. Each file must exist already; each is put in WAL
// mode when it is not (and its folder may be written), so that readers and writers of several
// processes never wait for each other.
class SqliteConnector final : public Connector {
public:
    // The session's user is `user` in capitals: SQLite has no login.
    SqliteConnector(QString folder, const QString &user);

    Driver driver() const override { return Driver::Sqlite; }
    QSqlDatabase add(const QString &name) const override;
    Dialect dialect(const QSqlDatabase &) const override { return Dialect::SQLite; }
    // The session's busy and progress handlers (how long a statement waits for a lock; an
    // interruption or a cancel), Oracle's UPPER, LOWER and LIKE, the schemas' files and WAL.
    void prepare(Session &session) const override;

private:
    QString m_folder;
};

} // namespace korva::db
