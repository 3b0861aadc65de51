/*
 * Owns one database connection: opens it through its engine's connector, runs statements on it and
 * turns failures into DatabaseError. Results may be read piece by piece, so each open one is
 * listed with a callback that reads the rest; prepareToRun() and prepared() run these callbacks
 * before a new statement would disturb the rows. The connection's name and handle, the kept
 * statements and the lists are reached through an Access of m_gate. run() and execPostgres() make
 * their calls through blocking(), so that interrupt() or a cancelled wait can stop them.
 */
#include "platform/db/Session.h"

#include "platform/core/Error.h"
#include "platform/db/Odbc.h"
#include "platform/db/OdbcConnector.h"
#include "platform/db/OracleConnector.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/PostgresConnector.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqliteConnector.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <vector>

namespace korva::db {

namespace {

// Built at first use, so a hook can be registered while another file's statics are still being
// initialised.
std::vector<Session::ConnectHook> &hooks()
{
    static std::vector<Session::ConnectHook> list;
    return list;
}

QStringList &schemas()
{
    static QStringList list;
    return list;
}

// Whether a prepared SQLite statement leaves the database as it is.
bool isReadOnly(const QSqlQuery &statement)
{
    // The variant holds the statement pointer itself, hence the cast to a pointer to it. Without a
    // handle the answer is false, and prepared() then treats the statement as one that writes.
    const QVariant handle = statement.result()->handle();
    sqlite3_stmt *stmt = handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
    return stmt && sqlite3_stmt_readonly(stmt);
}

QString nextConnectionName()
{
    // Qt finds connections by name, and adding a name in use replaces that connection; the atomic
    // counter keeps names apart when several threads open sessions.
    static std::atomic<int> counter{0};
    return QStringLiteral("korva_session_%1").arg(++counter);
}

// The connector of the address's engine, by its scheme.
std::unique_ptr<Connector> connectorFor(const ServerAddress &login, const QString &user, const QString &password)
{
    const QString &server = login.address;
    // User and password fall back separately: with a user given and no password, the password from
    // the address is still used.
    const QString resolvedUser = user.isEmpty() ? login.user : user;
    const QString resolvedPassword = password.isEmpty() ? login.password : password;
    if (server.startsWith(QLatin1String("sqlite:")))
        return std::make_unique<SqliteConnector>(server.mid(7), user);
    if (server.startsWith(QLatin1String("postgresql://")) || server.startsWith(QLatin1String("postgres://")))
        return std::make_unique<PostgresConnector>(server, resolvedUser, resolvedPassword);
    if (server.startsWith(QLatin1String("oracle:")))
        return std::make_unique<OracleConnector>(server.mid(7), resolvedUser, resolvedPassword);
    if (server.startsWith(QLatin1String("odbc:")))
        return std::make_unique<OdbcConnector>(server.mid(5), resolvedUser, resolvedPassword);
    // split() returns an address of unknown scheme whole, with any login in it, so the message
    // quotes what stands before the first colon.
    throw DatabaseError(QStringLiteral("Unknown server address \"%1\"").arg(server.section(QLatin1Char(':'), 0, 0)));
}

} // namespace

void Session::addConnectHook(ConnectHook hook) { hooks().push_back(std::move(hook)); }

void Session::setSqliteSchemas(QStringList list) { schemas() = std::move(list); }

const QStringList &Session::sqliteSchemas() { return schemas(); }

void Session::createSqliteFiles(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
    for (const QString &schema : schemas()) {
        // NewOnly refuses a file that appeared after exists() was asked, where WriteOnly alone
        // would empty it.
        QFile file(QDir(folder).filePath(schema + QStringLiteral(".db")));
        // An empty file is an empty database; one that is there already stays as it is.
        if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DatabaseError(QStringLiteral("Cannot create %1: %2").arg(file.fileName(), file.errorString()));
    }
}

Session::Session(QString server, QString user, QString name, Dialect dialect, Driver driver, QString connectionName,
                 void *handle)
    : m_server(std::move(server)), m_user(std::move(user)), m_name(std::move(name)), m_dialect(dialect),
      m_driver(driver), m_gate(std::move(connectionName), handle)
{}

std::unique_ptr<Session> Session::open(const QString &address, const QString &user, const QString &password,
                                       const QString &name)
{
    const QString connectionName = nextConnectionName();
    // A login in the address serves for connecting only; what is kept is the bare address.
    const ServerAddress login = ServerAddress::split(address);
    const std::unique_ptr<Connector> connector = connectorFor(login, user, password);
    Dialect dialect;
    void *handle = nullptr;
    {
        QSqlDatabase db = connector->add(connectionName);
        // A connection that will not be used is removed before the failure is told.
        const auto discard = [&db, &connectionName] {
            db.close();
            // removeDatabase() needs every QSqlDatabase of that name gone, so `db` is emptied
            // first. Callers copy the driver name or error out of it before they discard.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
        };
        if (!db.isValid()) {
            const QString driver = db.driverName();
            discard();
            throw Connector::driverMissing(driver);
        }
        if (!db.open()) {
            const QSqlError error = db.lastError();
            discard();
            throw sqlErrorToException(error);
        }
        try {
            dialect = connector->dialect(db);
        } catch (const DatabaseError &) {
            discard();
            throw;
        }
        const QVariant driverHandle = db.driver()->handle();
        handle = driverHandle.isValid() ? *static_cast<void *const *>(driverHandle.constData()) : nullptr;
    }
    std::unique_ptr<Session> session(
        new Session(login.address, connector->user(), name, dialect, connector->driver(), connectionName, handle));
    // The session owns the connection by now: if this or a hook throws, its destructor closes and
    // removes it. Hooks find the connection already prepared.
    connector->prepare(*session);
    for (const auto &hook : hooks())
        hook(*session);
    return session;
}

Session::~Session()
{
    const ConnectionGate::Access here(m_gate);
    while (!here->held.empty()) {
        // A copy, since the callback may take its own entry off the list while it runs.
        // releaseHold() below removes the entry in any case, so the loop ends even when reading
        // fails.
        const auto [reader, readRest] = here->held.front();
        try {
            readRest();
        } catch (...) {
            // That query keeps the rows it read, as below.
        }
        releaseHold(reader);
    }
    while (!here->reading.empty()) {
        try {
            readTheRest(here->reading.front().first, here->reading.front().second);
        } catch (...) {
            // That query keeps the rows it read; the connection goes regardless.
        }
    }
    // Queries must be gone before their connection is removed, and the reading above still needed
    // them, which fixes the order of these steps.
    here->prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(here->connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(here->connectionName);
}

QSqlDatabase Session::connection() const
{
    const ConnectionGate::Access here(m_gate);
    // With `false` Qt does not reopen a closed connection by itself; one reopened that way would
    // lack what the connector's prepare() and the hooks set up.
    return QSqlDatabase::database(here->connectionName, false);
}

void *Session::driverHandle() const
{
    const ConnectionGate::Access here(m_gate);
    return here->handle;
}

sqlite3 *Session::sqliteConnection() const
{
    return m_driver == Driver::Sqlite ? static_cast<sqlite3 *>(driverHandle()) : nullptr;
}

pg_conn *Session::libpqConnection() const
{
    return m_driver == Driver::Libpq ? static_cast<PGconn *>(driverHandle()) : nullptr;
}

// A null `text` runs `q` as it was prepared, anything else is run as a statement. A failure is
// returned as false, and the caller makes the exception from the query's error.
bool Session::run(QSqlQuery &q, const QString &text)
{
    const ConnectionGate::Access here(m_gate);
    if (m_driver != Driver::Odbc)
        return blocking([&] { return text.isNull() ? q.exec() : q.exec(text); });
    here->failedState.clear();
    // QODBC makes a new statement handle for a text run at once; a prepared one keeps its
    // handle, which interrupt() can cancel while it runs. Forward-only, as every statement the
    // layer prepares through ODBC: psqlODBC writes the values of a SELECT with a scrollable
    // cursor into its text, where a server log keeps them.
    if (!text.isNull()) {
        q.setForwardOnly(true);
        if (!q.prepare(text))
            return false;
    }
    if (blocking([&] { return q.exec(); }, &q))
        return true;
    // Read at once, while the handle still belongs to the statement that failed; failure() uses
    // the state later for the message.
    const QVariant handle = q.result()->handle();
    if (handle.isValid())
        here->failedState = odbc::sqlState(*static_cast<void *const *>(handle.constData()));
    return false;
}

// Waits nest: the one in force is kept and put back by the destructor, so these objects must end
// in reverse order, as scopes do.
Session::Waiting::Waiting(Session &session, Wait wait) : m_session(session)
{
    const ConnectionGate::Access here(session.m_gate);
    m_previous = session.m_gate.beginWaiting(here, std::move(wait));
}

Session::Waiting::~Waiting() { m_session.m_gate.endWaiting(std::move(m_previous)); }

void Session::setRunning(void *statement)
{
    // stopStatement() cancels under the same lock, so blocking() cannot withdraw the handle, and
    // its owner destroy the statement, in the middle of a cancel.
    const std::lock_guard lock(m_runningMutex);
    m_running = statement;
}

bool Session::blocking(const std::function<bool()> &call, const QSqlQuery *statement)
{
    const ConnectionGate::Access here(m_gate);
    void *handle = nullptr;
    if (m_driver == Driver::Odbc && statement) {
        const QVariant h = statement->result()->handle();
        handle = h.isValid() ? *static_cast<void *const *>(h.constData()) : nullptr;
    }
    // The handle is set before m_interrupted is looked at, and interrupt() sets the flag before it
    // looks for a handle: whichever comes second sees what the other did.
    setRunning(handle);
    const auto done = qScopeGuard([this] { setRunning(nullptr); });
    // An interruption that came before the statement had its handle known.
    if (handle && m_interrupted)
        return false;
    return m_gate.callOut(
        here,
        [&] {
            const bool ok = call();
            setRunning(nullptr); // a cancel repeated after the end finds nothing to stop
            return ok;
        },
        [this] { stopStatement(); });
}

void Session::stopStatement()
{
    if (m_driver == Driver::Odbc) {
        const std::lock_guard lock(m_runningMutex);
        if (m_running)
            odbc::cancel(m_running);
    } else if (m_driver == Driver::Libpq && m_cancel) {
        // PQcancel() sends its request over a connection of its own, so it works while this one is
        // busy. Its result is not needed: how the statement ends shows whether it came in time.
        char message[256];
        PQcancel(static_cast<PGcancel *>(m_cancel.get()), message, int(sizeof message));
    }
}

// Zero makes busyWait() give up at its first call.
void Session::setBusyWait(std::chrono::milliseconds wait) { m_busyWait = wait.count(); }

// Returning 0 lets SQLite report the lock, 1 makes it try again. With 50 ms allowed and sleeps of
// exactly 10 ms, it sleeps at 0, 10, 20, 30 and 40 ms and gives up at 50.
int Session::busyWait(void *session, int count)
{
    constexpr int kStepMs = 10;
    auto *s = static_cast<Session *>(session);
    if (s->m_interrupted || s->m_gate.cancelling())
        return 0;
    if (count == 0)
        s->m_busySince.start();
    if (s->m_busySince.elapsed() >= s->m_busyWait)
        return 0;
    sqlite3_sleep(kStepMs);
    return 1;
}

int Session::stopRequested(void *session)
{
    const auto *s = static_cast<const Session *>(session);
    return s->m_interrupted || s->m_gate.cancelling() ? 1 : 0;
}

// Returns the kept query for `text`, ready to be bound and run. The list has the last used in
// front, and the reference is good until 64 other texts have been asked for after it, when the
// query is destroyed.
QSqlQuery &Session::prepared(const QString &text)
{
    constexpr size_t kKept = 64;
    const ConnectionGate::Access here(m_gate);
    // A PostgreSQL connection carries one result: preparing or running anything drops the
    // rows of one still being read. SQLite reads side by side.
    if (m_dialect != Dialect::SQLite)
        prepareToRun();
    auto &kept = here->prepared;
    QSqlQuery *statement = nullptr;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->first == text) {
            kept.splice(kept.begin(), kept, it);
            statement = kept.front().second.get();
            break;
        }
    }
    if (!statement) {
        auto q = std::make_unique<QSqlQuery>(connection());
        q->setForwardOnly(true);
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q->prepare(text))
            throw failure(q->lastError());
        kept.emplace_front(text, std::move(q));
        statement = kept.front().second.get();
        if (kept.size() > kKept) {
            // The query unused for longest goes, and rows not yet read from it are fetched before
            // it is destroyed.
            finishReadingFrom(kept.back().second.get());
            kept.pop_back();
        }
    }
    // Running the statement again drops what is left of its last result. prepareToRun() has not
    // seen to that for SQLite, nor where m_resultsApart is set.
    finishReadingFrom(statement);
    if (m_driver == Driver::Sqlite && !isReadOnly(*statement))
        finishReading(); // rows read later must not see the change
    return *statement;
}

// `readRest` must stay callable until endReading() is called for the statement: the session may
// run it on account of any other statement.
void Session::beginReading(QSqlQuery *statement, std::function<void()> readRest)
{
    const ConnectionGate::Access here(m_gate);
    here->reading.emplace_back(statement, std::move(readRest));
}

void Session::endReading(QSqlQuery *statement)
{
    const ConnectionGate::Access here(m_gate);
    here->reading.remove_if([statement](const auto &r) { return r.first == statement; });
}

// Unlike a callback given to beginReading(), this one is not run before other statements but when
// the session is destroyed.
void Session::holdUntilClose(const void *reader, std::function<void()> readRest)
{
    const ConnectionGate::Access here(m_gate);
    here->held.emplace_back(reader, std::move(readRest));
}

void Session::releaseHold(const void *reader)
{
    const ConnectionGate::Access here(m_gate);
    here->held.remove_if([reader](const auto &h) { return h.first == reader; });
}

void Session::finishReadingFrom(QSqlQuery *statement)
{
    const ConnectionGate::Access here(m_gate);
    for (const auto &[reading, readRest] : here->reading) {
        if (reading == statement) {
            // The loop must be left right after this: the entry it stands on has been erased.
            readTheRest(reading, readRest);
            return;
        }
    }
}

void Session::prepareToRun()
{
    const ConnectionGate::Access here(m_gate);
    if (!m_resultsApart)
        finishReading();
    // Checked after the reading above, which may itself be what finds the connection gone.
    const bool interrupted = [this] {
        const std::lock_guard lock(m_interruptMutex);
        return !m_interruptReason.isEmpty();
    }();
    if (interrupted || connectionLost())
        throw failure(QSqlError());
}

void Session::finishReading()
{
    const ConnectionGate::Access here(m_gate);
    // Each round removes the front entry even if reading throws, so the same failure is not met
    // twice; the entries behind it stay listed.
    while (!here->reading.empty())
        readTheRest(here->reading.front().first, here->reading.front().second);
}

// Takes copies: the list entry they come from is erased by endReading(), which the reader may call
// while its callback is still running.
void Session::readTheRest(QSqlQuery *statement, std::function<void()> readRest)
{
    // The reader ends its reading as it finishes, failing or not; never leave it listed.
    struct Ended {
        Session &session;
        QSqlQuery *statement;
        ~Ended() { session.endReading(statement); }
    } ended{*this, statement};
    // Another result's rows, read here: not the call a wait in force is for, nor its cancel's.
    const Waiting here(*this, Wait());
    readRest();
}

// The adapted statements run one after another and no transaction is opened here: when one fails,
// the rest are not run and those before it are not undone.
void Session::exec(const QString &oracleSql)
{
    prepareToRun();
    const AdaptedSql adapted = adaptToDialect(oracleSql, m_dialect);
    for (const QString &statement : adapted.statements) {
        QStringList values;
        // Each call adds a value and returns its placeholder, so `values` is in placeholder order:
        // on libpq the first call gives "$1" and the second "$2", even for the same name.
        const PositionalText text = toPositional(statement, [&](const QString &name) -> QString {
            for (const auto &[valueName, value] : adapted.values) {
                if (valueName == name) {
                    values << value;
                    return m_driver == Driver::Libpq ? QStringLiteral("$%1").arg(values.size()) : QStringLiteral("?");
                }
            }
            throw DatabaseError(QStringLiteral("Parameter '%1' has no value").arg(name));
        });
        if (!values.isEmpty() && m_driver == Driver::Libpq) {
            std::vector<std::optional<QByteArray>> bytes;
            for (const QString &value : values)
                bytes.emplace_back(value.toUtf8());
            execPostgres(text.text, bytes);
            continue;
        }
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        bool ok;
        if (values.isEmpty()) {
            ok = run(q, text.text);
        } else {
            ok = q.prepare(text.text);
            for (const QString &value : values)
                q.addBindValue(value);
            ok = ok && run(q);
        }
        if (!ok)
            throw failure(q.lastError());
    }
}

// Computes the SCRAM verifier on the client, so that a statement setting the password can carry it
// in place of the plain text. Returns a null string when the driver is not libpq.
QString Session::postgresPasswordVerifier(const QString &role, const QString &password) const
{
    PGconn *connection = libpqConnection();
    if (!connection)
        return QString();
    char *verifier =
        PQencryptPasswordConn(connection, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!verifier)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(connection)).trimmed());
    const QString text = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return text;
}

void Session::execPostgres(const QString &sql, const std::vector<std::optional<QByteArray>> &values)
{
    PGconn *connection = libpqConnection();
    if (!connection)
        throw DatabaseError(QStringLiteral("The database session does not run on libpq"));
    // The pointers borrow from `values`, and no lengths are passed, so each value is read as
    // zero-terminated text. A missing value becomes a null pointer, which is SQL NULL; an empty
    // one stays an empty text.
    std::vector<const char *> pointers;
    pointers.reserve(values.size());
    for (const std::optional<QByteArray> &v : values)
        pointers.push_back(v ? v->constData() : nullptr);
    const QByteArray text = sql.toUtf8();
    std::unique_ptr<PGresult, decltype(&PQclear)> result(nullptr, &PQclear);
    if (blocking([&] {
            result.reset(PQexecParams(connection, text.constData(), int(pointers.size()), nullptr, pointers.data(),
                                      nullptr, nullptr, 0));
            // No result at all also counts as a failure, since PQresultStatus() reports a fatal
            // error for null.
            const ExecStatusType status = PQresultStatus(result.get());
            return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        }))
        return;
    // The fields the driver gives a failed statement: the server's message, then its code.
    const QString code = result ? QString::fromLatin1(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) : QString();
    QString message = QString::fromUtf8(PQerrorMessage(connection));
    if (!code.isEmpty())
        message += QStringLiteral("(%1)").arg(code);
    throw failure(QSqlError(QStringLiteral("Unable to run a statement"), message, QSqlError::StatementError, code));
}

void Session::interrupt(const QString &reason)
{
    {
        const std::lock_guard lock(m_interruptMutex);
        if (!m_interruptReason.isEmpty())
            return;
        // Stored before the flag is set and anything is cancelled, so that a statement failing
        // because of it finds the reason in failure(). Later calls return above, and the first
        // reason stays.
        m_interruptReason = reason;
    }
    m_interrupted = true; // SQLite's progress handler stops the statement running, and every later one
    if (m_driver == Driver::Sqlite)
        sqlite3_interrupt(m_sqlite);
    stopStatement();
    // Cutting the connection also ends a wait on a backend that does not answer, and fails
    // whatever would come next.
    if (m_driver == Driver::Libpq && m_cancel)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool Session::connectionLost() const
{
    if (m_driver == Driver::Odbc)
        return odbc::connectionDead(driverHandle());
    if (m_driver != Driver::Libpq)
        return false;
    PGconn *connection = libpqConnection();
    // PQstatus() tells what libpq has noticed so far; it does not ask the server.
    return !connection || PQstatus(connection) == CONNECTION_BAD;
}

DatabaseError Session::failure(const QSqlError &error) const
{
    {
        // Looked at first, because an interruption may also cut the connection and would otherwise
        // be reported as a lost one.
        const std::lock_guard lock(m_interruptMutex);
        if (!m_interruptReason.isEmpty())
            return DatabaseError(m_interruptReason);
    }
    // The server ending the backend (an administrator's pg_terminate_backend, a shutdown) says
    // so before the connection drops: the connection is lost all the same.
    static const QStringList kBackendEnded = {QStringLiteral("57P01"), QStringLiteral("57P02"),
                                              QStringLiteral("57P03")};
    if (connectionLost() || (m_driver == Driver::Libpq && kBackendEnded.contains(error.nativeErrorCode())))
        return DatabaseError(QStringLiteral("The connection to the database server was lost. "
                                            "The next run connects again."));
    if (m_driver == Driver::Odbc && m_dialect == Dialect::PostgreSQL) {
        const ConnectionGate::Access here(m_gate);
        return sqlErrorToException(QSqlError(error.driverText(),
                                             odbc::postgresText(error.databaseText(), here->failedState), error.type(),
                                             here->failedState));
    }
    return sqlErrorToException(error);
}

// Runs the text as written, without the adaptation exec() makes. On SQLite the statements run in
// turn up to the first that fails.
void Session::execNative(const QString &sql)
{
    prepareToRun();
    if (m_driver == Driver::Sqlite) {
        // QSQLITE runs only the first statement of a text; set-up scripts hold many.
        char *message = nullptr;
        const int rc = sqlite3_exec(sqliteConnection(), sql.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            // Copied before the message is freed. SQLite may leave the message null, and the
            // general text for the code is used then.
            const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(message);
            throw failure(QSqlError(QString(), text, QSqlError::StatementError, QString::number(rc)));
        }
        return;
    }
    QSqlQuery q(connection());
    if (!run(q, sql))
        throw failure(q.lastError());
}

} // namespace korva::db
