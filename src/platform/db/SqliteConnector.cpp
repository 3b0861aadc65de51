#include "platform/db/SqliteConnector.h"

#include "platform/core/InputFiles.h"
#include "platform/db/Session.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>
#include <unistd.h>

namespace korva::db {

namespace {

// SQLite asks every so many virtual machine steps whether to go on.
constexpr int kProgressSteps = 1000;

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

// Whether `schema`'s file can be switched to WAL: its folder takes the -wal and -shm files.
bool mayUseWal(const QString &file)
{
    return ::access(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), W_OK) == 0;
}

void prepareSqlite(QSqlDatabase &db, const QString &folder)
{
    static int upperTag = 1;
    auto *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
    sqlite3_create_function_v2(handle, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upperTag, sqliteCaseFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteCaseFunction,
                               nullptr, nullptr, nullptr);
    QSqlQuery q(db);
    // Oracle's LIKE tells capitals from small letters.
    if (!q.exec(QStringLiteral("PRAGMA case_sensitive_like = ON")))
        throw sqlErrorToException(q.lastError());
    // Opened read-write, never created (mode=rw): a missing file is not made up empty.
    for (const QString &schema : Session::sqliteSchemas()) {
        const QString name = schema + QStringLiteral(".db");
        const QString file = QDir(folder).filePath(name);
        if (!QFileInfo(file).isFile())
            throw DatabaseError(QStringLiteral("%1 is missing in %2").arg(name, folder));
        const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                            QStringLiteral("?mode=rw");
        if (!q.exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoteLiteral(uri), quoteIdentifier(schema)))) {
            const QSqlError error = q.lastError();
            if (error.nativeErrorCode() == QString::number(SQLITE_NOTADB) ||
                error.databaseText().contains(QLatin1String(sqlite3_errstr(SQLITE_NOTADB))))
                throw DatabaseError(QStringLiteral("%1 in %2 is not a database").arg(name, folder));
            throw DatabaseError(QStringLiteral("%1 in %2: %3").arg(name, folder, sqlErrorToException(error).message()));
        }
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            InputFiles::add(QFileInfo(file).absoluteFilePath() + QLatin1String(suffix));
    }
    // In WAL mode a reader never blocks a writer: a long report and the session rows of another
    // run go side by side. Once every file is there, so that a folder that fails to open is left
    // as it was. The mode stays with the file; a file that cannot be switched now (another
    // connection has it, the folder is read-only) keeps its mode.
    for (const QString &schema : Session::sqliteSchemas()) {
        const QString file = QDir(folder).filePath(schema + QStringLiteral(".db"));
        if (q.exec(QStringLiteral("PRAGMA %1.journal_mode").arg(quoteIdentifier(schema))) && q.next() &&
            q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0 && mayUseWal(file))
            q.exec(QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(quoteIdentifier(schema)));
        q.finish();
    }
}

} // namespace

SqliteConnector::SqliteConnector(QString folder, const QString &user)
    : Connector(user.toUpper()), m_folder(std::move(folder))
{}

QSqlDatabase SqliteConnector::add(const QString &name) const
{
    if (m_folder.isEmpty() || !QDir(m_folder).exists())
        throw DatabaseError(QStringLiteral("Unable to open database: folder \"%1\" does not exist").arg(m_folder));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    return db;
}

void SqliteConnector::prepare(Session &session) const
{
    session.m_sqlite = session.sqliteConnection();
    sqlite3_busy_handler(session.m_sqlite, &Session::busyWait, &session);
    QSqlDatabase db = session.connection();
    prepareSqlite(db, m_folder);
    sqlite3_progress_handler(session.m_sqlite, kProgressSteps, &Session::stopRequested, &session);
}

} // namespace korva::db
