#pragma once

#include "platform/core/Error.h"
#include "platform/db/ConnectionGate.h"
#include "platform/db/Dialect.h"
#include "platform/db/Driver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QSqlError;
class QSqlQuery;
struct pg_conn;
struct sqlite3;

namespace korva::db {

// One open connection to a server. The host opens it and passes a pointer to it as the
// handle that the module adopts; whoever opened it closes it (destroying the Session).
//
// Server addresses, each opened by its engine's connector (SqliteConnector, PostgresConnector,
// OracleConnector, OdbcConnector), which open() chooses by the scheme:
//   "sqlite:<folder>"           the stand-in: one file per schema (<schema>.db, see
//                               setSqliteSchemas) attached under the schema's name; each
//                               must exist already. Each is put in WAL mode when it is
//                               not (and its folder may be written), so that readers and
//                               writers of several processes never wait for each other
//   "postgresql://[user[:pw]@][host][:port]/dbname[?host=/socket/dir]"
//   "oracle:<connect string>"   through QOCI
//   "odbc:<dsn>" or "odbc:DSN=<dsn>;KEY=value;..."
//                               through QODBC; the dialect is that of the server the data
//                               source reaches (Oracle or PostgreSQL)
//
// The connection is used by one thread at a time, which its gate (gate()) decides: every
// method that touches the connection, its statements or the results being read enters the
// gate first (ConnectionGate::Access), which alone reaches them. interrupt(), setBusyWait(),
// liveness(), a wait's cancel and SQLite's progress and busy handlers stay outside it: they use
// only what open() set, atomics and locks of their own, so any thread may call them.
class Session {
public:
    // Runs on every connection right after it opened (SQLite functions, for one, have to be
    // registered on each connection). Hooks are process-wide and run in the order added.
    using ConnectHook = std::function<void(Session &)>;
    static void addConnectHook(ConnectHook hook);

    // The schemas of an SQLite stand-in, handed in by the layer that knows them (the stand-in's
    // standin::install()): open() attaches each one's file under its name, createSqliteFiles()
    // makes them. Process-wide like the hooks; until set there are none, and an SQLite
    // session attaches nothing.
    static void setSqliteSchemas(QStringList schemas);
    static const QStringList &sqliteSchemas();

    // Makes the folder of an SQLite stand-in and its empty schema files, leaving any that
    // exist as they are: open() uses only files that are there and never creates one.
    static void createSqliteFiles(const QString &folder);

    // Throws DatabaseError with the server's text; the password never appears in it. A login
    // in the address (ServerAddress) is used when `user` or `password` is empty; server()
    // keeps the address without it.
    static std::unique_ptr<Session> open(const QString &address, const QString &user, const QString &password,
                                         const QString &name = QStringLiteral("Default"));
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const QString &name() const { return m_name; }
    const QString &server() const { return m_server; }
    const QString &userName() const { return m_user; }
    Dialect dialect() const { return m_dialect; }
    Driver driver() const { return m_driver; }

    // The Qt connection; queries of the database layer run on it.
    QSqlDatabase connection() const;
    // The engine's own connection as the driver hands it out; null on any other driver.
    sqlite3 *sqliteConnection() const;
    pg_conn *libpqConnection() const;

    // Runs `q`: its prepared statement with the values bound, or `text`. Through ODBC the
    // statement is prepared first and known to interrupt() while it runs. As QSqlQuery::exec,
    // false when it fails.
    bool run(QSqlQuery &q, const QString &text = QString());

    // Runs Oracle text through the dialect adapter, statement by statement, without result.
    void exec(const QString &oracleSql);
    // Runs engine text as it stands (set-up scripts of the stand-in, for one).
    void execNative(const QString &sql);
    // PostgreSQL through libpq (QPSQL): runs engine text with $1, $2, ... placeholders, the
    // values (nullopt: null) apart from the text, so that no server log or message shows them.
    void execPostgres(const QString &sql, const std::vector<std::optional<QByteArray>> &values);

    // PostgreSQL through libpq: the SCRAM verifier of `password` for `role`, which CREATE ROLE
    // and ALTER ROLE take in its place, so that no statement's text (the server logs a failing
    // one) holds the password. Empty on any other driver.
    QString postgresPasswordVerifier(const QString &role, const QString &password) const;

    // A wait on the server handed elsewhere (ConnectionGate::Wait).
    using Wait = ConnectionGate::Wait;
    // While one lives, the session's waits on the server (a statement running, a result's first
    // rows read) go through `wait` (none: they run here). The connection is then used by one
    // thread at a time: anything else asking for it meanwhile fails.
    class Waiting {
    public:
        Waiting(Session &session, Wait wait);
        ~Waiting();
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;

    private:
        Session &m_session;
        ConnectionGate::WaitInForce m_previous;
    };
    // Calls `call`, which waits on this connection's server and returns false when the engine
    // failed, through the Waiting in force if any; through ODBC `statement` is what interrupt()
    // or a cancel stops. A call that the wait's cancel stopped ends in Abort, whatever the
    // engine said, and so does every later call of the same Waiting.
    bool blocking(const std::function<bool()> &call, const QSqlQuery *statement = nullptr);

    // Stops the statement running on this connection and fails every later one with
    // `reason`. Safe from another thread (a watchdog). PostgreSQL through libpq: asks the
    // server to cancel and cuts the connection, which also ends a wait on a backend that does
    // not answer. ODBC: cancels the statement running (SQLCancel).
    void interrupt(const QString &reason);
    // SQLite: how long a statement waits for another connection's write to end before it fails
    // with "database is locked" (10 s unless set); an interruption or a cancel ends the wait.
    void setBusyWait(std::chrono::milliseconds wait);

    // A failed statement of this connection as the layer reports it: the reason of an
    // interruption; a lost connection in plain words; else the server's text.
    DatabaseError failure(const QSqlError &error) const;

    // A statement prepared on this connection (forward-only), kept for reuse: the texts of
    // the most recent statements stay prepared. A result still being read that this statement
    // would disturb reads the rest of its rows first.
    QSqlQuery &prepared(const QString &text);

    // A result read a part at a time: a prepared statement whose rows are not all read yet.
    // Before anything else could disturb it (another statement on a PostgreSQL connection,
    // which carries one result at a time; a change on SQLite; the statement's reuse; the
    // connection closing), the session calls `readRest`, which must read the remaining rows
    // and call endReading.
    void beginReading(QSqlQuery *statement, std::function<void()> readRest);
    void endReading(QSqlQuery *statement);
    // Has every result still being read take the rest of its rows.
    void finishReading();
    // Before a statement: finishReading() (not through an ODBC driver that keeps the results of
    // statements apart), and a failure at once when the connection is lost or interrupted (the
    // driver would only warn "database not open" and fail without a text).
    void prepareToRun();
    // A result read a run at a time that other statements leave alone (a PostgreSQL cursor):
    // only the connection closing calls its `readRest`, so that it keeps every row.
    void holdUntilClose(const void *reader, std::function<void()> readRest);
    void releaseHold(const void *reader);

    // Which thread may use the connection: this one, a query's reader (ReadAhead, one at a
    // time, which every use here pauses first) or a call away on a wait's thread.
    ConnectionGate &gate() const { return m_gate; }

    // Expires when the session is destroyed, so that whoever adopted it can tell.
    std::weak_ptr<const void> liveness() const { return m_alive; }

private:
    // Each sets up, at open, what its engine needs of the session (the SQLite handlers, the
    // PostgreSQL cancel, whether ODBC keeps results apart).
    friend class SqliteConnector;
    friend class PostgresConnector;
    friend class OdbcConnector;

    void finishReadingFrom(QSqlQuery *statement);
    void readTheRest(QSqlQuery *statement, std::function<void()> readRest);

    Session(QString server, QString user, QString name, Dialect dialect, Driver driver, QString connectionName,
            void *handle);
    bool connectionLost() const;
    void *driverHandle() const;
    // Stops the statement running (ODBC: cancels it; PostgreSQL: asks the server to). Safe from
    // another thread: it uses what open() set and the running statement's handle, under its lock.
    void stopStatement();
    // SQLite's handlers, on whatever thread runs the statement: they read only atomics and the
    // busy handler's clock, which only that thread uses.
    static int stopRequested(void *session);
    static int busyWait(void *session, int count);
    // The ODBC statement handle interrupt() and a cancel stop; null: none.
    void setRunning(void *statement);

    // Set once at open and only read afterwards, from any thread.
    QString m_server;
    QString m_user;
    QString m_name;
    Dialect m_dialect;
    Driver m_driver;
    // ODBC: the driver holds the results of several statements at once (psqlODBC has every
    // row of a result as the statement runs), so no statement disturbs another's rows.
    bool m_resultsApart = false;
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
    // The connection and what lives on it; mutable: entering it from a const method may pause
    // the reader.
    mutable ConnectionGate m_gate;
    // For interrupt() and a cancel, which come from other threads: all set once at open.
    sqlite3 *m_sqlite = nullptr;
    std::shared_ptr<void> m_cancel; // PostgreSQL's PGcancel
    int m_socket = -1;
    std::atomic<bool> m_interrupted{false};
    std::atomic<qint64> m_busyWait{10000}; // ms
    QElapsedTimer m_busySince;             // of the statement waiting now
    mutable std::mutex m_interruptMutex;
    QString m_interruptReason;
    // ODBC: the statement handle running now (run()), for interrupt() and a cancel to stop.
    std::mutex m_runningMutex;
    void *m_running = nullptr;
};

} // namespace korva::db
