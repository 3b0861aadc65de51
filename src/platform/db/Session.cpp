#include "platform/db/Session.h"

#include "platform/core/Error.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqlError.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <sqlite3.h>
#include <vector>

namespace korva::db {

namespace {

std::vector<Session::ConnectHook> &hooks()
{
    static std::vector<Session::ConnectHook> list;
    return list;
}

const char *const kSqliteSchemas[] = {"korva", "korva_mat", "korva_fis", "korva_fin"};

// Whether a prepared SQLite statement leaves the database as it is.
bool isReadOnly(const QSqlQuery &statement)
{
    const QVariant handle = statement.result()->handle();
    sqlite3_stmt *stmt = handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
    return stmt && sqlite3_stmt_readonly(stmt);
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
    for (const char *schema : kSqliteSchemas) {
        const QString file = QDir(folder).filePath(QLatin1String(schema) + QStringLiteral(".db"));
        if (!q.exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoteLiteral(file), QLatin1String(schema))))
            throw sqlErrorToException(q.lastError());
    }
}

} // namespace

void Session::addConnectHook(ConnectHook hook) { hooks().push_back(std::move(hook)); }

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
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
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
            db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), connectionName);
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
            throw DatabaseError(QStringLiteral("Database driver %1 is not installed").arg(driver));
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
    if (dialect == Dialect::SQLite)
        prepareSqlite(db, sqliteFolder);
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
        finishReading();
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
            throw sqlErrorToException(q->lastError());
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
    finishReading();
    for (const QString &statement : adaptToDialect(oracleSql, m_dialect)) {
        const PositionalText text = toPositional(statement, [](const QString &name) -> QString {
            throw DatabaseError(QStringLiteral("Parameter '%1' has no value").arg(name));
        });
        QSqlQuery q(connection());
        if (!q.exec(text.text))
            throw sqlErrorToException(q.lastError());
    }
}

void Session::execNative(const QString &sql)
{
    finishReading();
    if (m_dialect == Dialect::SQLite) {
        // QSQLITE runs only the first statement of a text; set-up scripts hold many.
        char *message = nullptr;
        const int rc = sqlite3_exec(static_cast<sqlite3 *>(nativeHandle()), sql.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(message);
            throw DatabaseError(text);
        }
        return;
    }
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw sqlErrorToException(q.lastError());
}

} // namespace korva::db
