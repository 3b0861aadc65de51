#include "platform/db/Session.h"

#include "platform/core/Error.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <vector>

namespace korva::db {

namespace {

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
    const QVariant handle = statement.result()->handle();
    sqlite3_stmt *stmt = handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
    return stmt && sqlite3_stmt_readonly(stmt);
}

// SQLite asks every so many virtual machine steps whether to go on.
constexpr int kProgressSteps = 1000;

int stopWhenInterrupted(void *flag)
{
    return static_cast<std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("korva_session_%1").arg(++counter);
}

// Oracle's UPPER and LOWER work on every letter; SQLite's built-ins only on ASCII.
void sqliteCaseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString in = QString::fromUtf8(bytes, sqlite3_value_bytes(argv[0]));
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QByteArray out = (upper ? in.toUpper() : in.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void prepareSqlite(QSqlDatabase &db, const QString &folder)
{
    static int upperTag = 1;
    auto *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
    sqlite3_create_function_v2(handle, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upperTag,
                               sqliteCaseFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sqliteCaseFunction, nullptr, nullptr, nullptr);
    QSqlQuery q(db);
    // Oracle's LIKE tells capitals from small letters.
    if (!q.exec(QStringLiteral("PRAGMA case_sensitive_like = ON")))
        throw sqlErrorToException(q.lastError());
    // Opened read-write, never created (mode=rw): a missing file is not made up empty.
    for (const QString &schema : schemas()) {
        const QString name = schema + QStringLiteral(".db");
        const QString file = QDir(folder).filePath(name);
        if (!QFileInfo(file).isFile())
            throw DatabaseError(QStringLiteral("%1 is missing in %2").arg(name, folder));
        const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
                            + QStringLiteral("?mode=rw");
        if (!q.exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoteLiteral(uri), quoteIdentifier(schema)))) {
            const QSqlError error = q.lastError();
            if (error.nativeErrorCode() == QString::number(SQLITE_NOTADB)
                || error.databaseText().contains(QLatin1String(sqlite3_errstr(SQLITE_NOTADB))))
                throw DatabaseError(QStringLiteral("%1 in %2 is not a database").arg(name, folder));
            throw DatabaseError(QStringLiteral("%1 in %2: %3").arg(name, folder, sqlErrorToException(error).message()));
        }
    }
}

// Oracle's drivers come with the installation, not with Debian's Qt (docs/ORACLE.md); the
// others with the packages scripts/setup lists.
DatabaseError driverMissing(const QString &driver)
{
    const bool oracle = driver == QLatin1String("QOCI") || driver == QLatin1String("QODBC");
    return DatabaseError(QStringLiteral("the %1 driver is not installed: see %2")
                             .arg(driver, oracle ? QStringLiteral("docs/ORACLE.md") : QStringLiteral("scripts/setup")));
}

// The driver's name, once it is known to be there (Qt only warns on standard error otherwise).
QString installedDriver(const QString &driver)
{
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw driverMissing(driver);
    return driver;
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
        QFile file(QDir(folder).filePath(schema + QStringLiteral(".db")));
        // An empty file is an empty database; one that is there already stays as it is.
        if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DatabaseError(QStringLiteral("Cannot create %1: %2").arg(file.fileName(), file.errorString()));
    }
}

Session::Session(QString server, QString user, QString name, Dialect dialect, QString connectionName)
    : m_server(std::move(server)), m_user(std::move(user)), m_name(std::move(name)), m_dialect(dialect),
      m_connectionName(std::move(connectionName))
{
}

std::unique_ptr<Session> Session::open(const QString &address, const QString &user, const QString &password,
                                       const QString &name)
{
    const QString connectionName = nextConnectionName();
    // A login in the address serves for connecting only; what is kept is the bare address.
    const ServerAddress login = ServerAddress::split(address);
    const QString &server = login.address;
    const QString resolvedPassword = password.isEmpty() ? login.password : password;
    QString sqliteFolder;
    Dialect dialect;
    QString resolvedUser = user.isEmpty() ? login.user : user;
    {
        QSqlDatabase db;
        if (server.startsWith(QLatin1String("sqlite:"))) {
            dialect = Dialect::SQLite;
            sqliteFolder = server.mid(7);
            if (sqliteFolder.isEmpty() || !QDir(sqliteFolder).exists())
                throw DatabaseError(QStringLiteral("Unable to open database: folder \"%1\" does not exist").arg(sqliteFolder));
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
            db.setDatabaseName(QStringLiteral(":memory:"));
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_URI"));
            resolvedUser = user.toUpper();
        } else if (server.startsWith(QLatin1String("postgresql://")) || server.startsWith(QLatin1String("postgres://"))) {
            dialect = Dialect::PostgreSQL;
            const QUrl url(server);
            if (!url.isValid())
                throw DatabaseError(QStringLiteral("Invalid server address"));
            const QUrlQuery query(url);
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
            QString host = url.host();
            if (host.isEmpty())
                host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
            db.setHostName(host);
            if (url.port() > 0)
                db.setPort(url.port());
            db.setDatabaseName(url.path().mid(1));
            db.setUserName(resolvedUser);
            db.setPassword(resolvedPassword);
            db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=korva"));
        } else if (server.startsWith(QLatin1String("oracle:"))) {
            dialect = Dialect::Oracle;
            db = QSqlDatabase::addDatabase(installedDriver(QStringLiteral("QOCI")), connectionName);
            db.setDatabaseName(server.mid(7));
            db.setUserName(resolvedUser);
            db.setPassword(resolvedPassword);
        } else if (server.startsWith(QLatin1String("odbc:"))) {
            dialect = Dialect::Oracle;
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
            db.setDatabaseName(server.mid(5));
            db.setUserName(resolvedUser);
            db.setPassword(resolvedPassword);
        } else {
            throw DatabaseError(QStringLiteral("Unknown server address \"%1\"").arg(server.section(QLatin1Char(':'), 0, 0)));
        }
        if (!db.isValid()) {
            const QString driver = db.driverName();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw driverMissing(driver);
        }
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw sqlErrorToException(error);
        }
    }
    std::unique_ptr<Session> session(new Session(server, resolvedUser, name, dialect, connectionName));
    QSqlDatabase db = session->connection();
    session->m_native = session->nativeHandle();
    if (dialect == Dialect::SQLite) {
        prepareSqlite(db, sqliteFolder);
        sqlite3_progress_handler(static_cast<sqlite3 *>(session->m_native), kProgressSteps, stopWhenInterrupted,
                                 &session->m_interrupted);
    } else if (dialect == Dialect::PostgreSQL) {
        auto *connection = static_cast<PGconn *>(session->m_native);
        session->m_cancel = std::shared_ptr<void>(PQgetCancel(connection), [](void *cancel) {
            PQfreeCancel(static_cast<PGcancel *>(cancel));
        });
        session->m_socket = PQsocket(connection);
    }
    for (const auto &hook : hooks())
        hook(*session);
    return session;
}

Session::~Session()
{
    while (!m_held.empty()) {
        const auto [reader, readRest] = m_held.front();
        try {
            readRest();
        } catch (...) {
            // That query keeps the rows it read, as below.
        }
        releaseHold(reader);
    }
    while (!m_reading.empty()) {
        try {
            readTheRest(m_reading.front().first, m_reading.front().second);
        } catch (...) {
            // That query keeps the rows it read; the connection goes regardless.
        }
    }
    m_prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Session::connection() const { return QSqlDatabase::database(m_connectionName, false); }

void *Session::nativeHandle() const
{
    const QVariant handle = connection().driver()->handle();
    return handle.isValid() ? *static_cast<void *const *>(handle.constData()) : nullptr;
}

QSqlQuery &Session::prepared(const QString &text)
{
    constexpr size_t kKept = 64;
    // A PostgreSQL connection carries one result: preparing or running anything drops the
    // rows of one still being read. SQLite reads side by side.
    if (m_dialect != Dialect::SQLite)
        prepareToRun();
    QSqlQuery *statement = nullptr;
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if (it->first == text) {
            m_prepared.splice(m_prepared.begin(), m_prepared, it);
            statement = m_prepared.front().second.get();
            break;
        }
    }
    if (!statement) {
        auto q = std::make_unique<QSqlQuery>(connection());
        q->setForwardOnly(true);
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q->prepare(text))
            throw failure(q->lastError());
        m_prepared.emplace_front(text, std::move(q));
        statement = m_prepared.front().second.get();
        if (m_prepared.size() > kKept) {
            finishReadingFrom(m_prepared.back().second.get());
            m_prepared.pop_back();
        }
    }
    finishReadingFrom(statement);
    if (m_dialect == Dialect::SQLite && !isReadOnly(*statement))
        finishReading(); // rows read later must not see the change
    return *statement;
}

void Session::beginReading(QSqlQuery *statement, std::function<void()> readRest)
{
    m_reading.emplace_back(statement, std::move(readRest));
}

void Session::endReading(QSqlQuery *statement)
{
    m_reading.remove_if([statement](const auto &r) { return r.first == statement; });
}

void Session::holdUntilClose(const void *reader, std::function<void()> readRest)
{
    m_held.emplace_back(reader, std::move(readRest));
}

void Session::releaseHold(const void *reader)
{
    m_held.remove_if([reader](const auto &h) { return h.first == reader; });
}

void Session::finishReadingFrom(QSqlQuery *statement)
{
    for (const auto &[reading, readRest] : m_reading) {
        if (reading == statement) {
            readTheRest(reading, readRest);
            return;
        }
    }
}

void Session::prepareToRun()
{
    finishReading();
    const bool interrupted = [this] {
        const std::lock_guard lock(m_interruptMutex);
        return !m_interruptReason.isEmpty();
    }();
    if (interrupted || connectionLost())
        throw failure(QSqlError());
}

void Session::finishReading()
{
    while (!m_reading.empty())
        readTheRest(m_reading.front().first, m_reading.front().second);
}

void Session::readTheRest(QSqlQuery *statement, std::function<void()> readRest)
{
    // The reader ends its reading as it finishes, failing or not; never leave it listed.
    struct Ended {
        Session &session;
        QSqlQuery *statement;
        ~Ended() { session.endReading(statement); }
    } ended{*this, statement};
    readRest();
}

void Session::exec(const QString &oracleSql)
{
    prepareToRun();
    const AdaptedSql adapted = adaptToDialect(oracleSql, m_dialect);
    for (const QString &statement : adapted.statements) {
        QStringList values;
        const PositionalText text = toPositional(statement, [&](const QString &name) -> QString {
            for (const auto &[valueName, value] : adapted.values) {
                if (valueName == name) {
                    values << value;
                    return m_dialect == Dialect::PostgreSQL ? QStringLiteral("$%1").arg(values.size())
                                                            : QStringLiteral("?");
                }
            }
            throw DatabaseError(QStringLiteral("Parameter '%1' has no value").arg(name));
        });
        if (!values.isEmpty() && m_dialect == Dialect::PostgreSQL) {
            std::vector<std::optional<QByteArray>> bytes;
            for (const QString &value : values)
                bytes.emplace_back(value.toUtf8());
            execPostgres(text.text, bytes);
            continue;
        }
        QSqlQuery q(connection());
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(text.text);
        } else {
            ok = q.prepare(text.text);
            for (const QString &value : values)
                q.addBindValue(value);
            ok = ok && q.exec();
        }
        if (!ok)
            throw failure(q.lastError());
    }
}

void Session::execPostgres(const QString &sql, const std::vector<std::optional<QByteArray>> &values)
{
    auto *connection = static_cast<PGconn *>(nativeHandle());
    if (!connection)
        throw DatabaseError(QStringLiteral("The database session has no connection"));
    std::vector<const char *> pointers;
    pointers.reserve(values.size());
    for (const std::optional<QByteArray> &v : values)
        pointers.push_back(v ? v->constData() : nullptr);
    const QByteArray text = sql.toUtf8();
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(connection, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0),
        &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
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
        m_interruptReason = reason;
    }
    m_interrupted = true; // SQLite's progress handler stops the statement running, and every later one
    if (m_dialect == Dialect::SQLite) {
        sqlite3_interrupt(static_cast<sqlite3 *>(m_native));
    } else if (m_dialect == Dialect::PostgreSQL && m_cancel) {
        // The server stops the statement; cutting the connection also ends a wait on a
        // backend that does not answer, and fails whatever would come next.
        char message[256];
        PQcancel(static_cast<PGcancel *>(m_cancel.get()), message, int(sizeof message));
        ::shutdown(m_socket, SHUT_RDWR);
    }
}

bool Session::connectionLost() const
{
    if (m_dialect != Dialect::PostgreSQL)
        return false;
    auto *connection = static_cast<PGconn *>(nativeHandle());
    return !connection || PQstatus(connection) == CONNECTION_BAD;
}

DatabaseError Session::failure(const QSqlError &error) const
{
    {
        const std::lock_guard lock(m_interruptMutex);
        if (!m_interruptReason.isEmpty())
            return DatabaseError(m_interruptReason);
    }
    if (connectionLost())
        return DatabaseError(QStringLiteral("The connection to the database server was lost. "
                                            "The next run connects again."));
    return sqlErrorToException(error);
}

void Session::execNative(const QString &sql)
{
    prepareToRun();
    if (m_dialect == Dialect::SQLite) {
        // QSQLITE runs only the first statement of a text; set-up scripts hold many.
        char *message = nullptr;
        const int rc = sqlite3_exec(static_cast<sqlite3 *>(nativeHandle()), sql.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(message);
            throw failure(QSqlError(QString(), text, QSqlError::StatementError, QString::number(rc)));
        }
        return;
    }
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw failure(q.lastError());
}

} // namespace korva::db
