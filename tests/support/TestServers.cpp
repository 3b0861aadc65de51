/*
 * Creates a separate database for each call and returns the address and login to open it with.
 * ODBC builds on the PostgreSQL path: it takes a fresh database there and replaces only the
 * address. Settings come from environment variables, and a missing one throws.
 */
#include "support/TestServers.h"

#include "platform/core/Error.h"
#include "platform/db/Session.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <vector>

namespace korva::test {

std::string engineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return "SQLite";
    case Engine::PostgreSQL:
        return "PostgreSQL";
    case Engine::Odbc:
        return "ODBC";
    }
    return {};
}

namespace {

TestServer freshSqlite()
{
    // QTemporaryDir removes its folder when destroyed, so the static list holds every folder until
    // the program ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        throw Error(QStringLiteral("cannot create a temporary folder"));
    db::Session::createSqliteFiles(dir->path());
    TestServer server{QStringLiteral("sqlite:") + dir->path(), QStringLiteral("ADMIN"), QString()};
    folders.push_back(std::move(dir));
    return server;
}

TestServer freshPostgres()
{
    const QString admin = qEnvironmentVariable("KORVA_TEST_PG");
    if (admin.isEmpty())
        throw Error(QStringLiteral("KORVA_TEST_PG is not set: run the tests through scripts/test"));
    const QString password = qEnvironmentVariable("KORVA_TEST_PG_PASSWORD");
    QUrl url(admin);
    const QString user = url.userName();

    static int counter = 0;
    // The process id keeps test programs running side by side apart, the counter the databases
    // within one: the second of process 4711 is korva_t4711_2.
    const QString dbName = QStringLiteral("korva_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    {
        // CREATE DATABASE has to be sent from a session on another database, here the one in the
        // admin address; that session ends with this block.
        auto session = db::Session::open(admin, user, password, QStringLiteral("admin"));
        // A name of this process's id may be left over from a finished process of an earlier run.
        session->execNative(QStringLiteral("DROP DATABASE IF EXISTS ") + dbName);
        session->execNative(QStringLiteral("CREATE DATABASE ") + dbName);
    }
    // Only the path changes, so host, port and options of the admin address carry over.
    url.setPath(QLatin1Char('/') + dbName);
    return TestServer{url.toString(), user, password};
}

} // namespace

QString odbcAddress(const TestServer &postgres)
{
    const QString dsn = qEnvironmentVariable("KORVA_TEST_ODBC");
    if (dsn.isEmpty())
        throw Error(QStringLiteral("KORVA_TEST_ODBC is not set: run the tests through scripts/test"));
    // The URL's path starts with a slash, which mid(1) drops: "/korva_t4711_2" gives
    // "korva_t4711_2".
    return QStringLiteral("odbc:DSN=%1;Database=%2").arg(dsn, QUrl(postgres.address).path().mid(1));
}

TestServer freshServer(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return freshSqlite();
    case Engine::PostgreSQL:
        return freshPostgres();
    case Engine::Odbc: {
        TestServer server = freshPostgres();
        server.address = odbcAddress(server);
        return server;
    }
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    throw Error(QStringLiteral("unknown engine"));
}

} // namespace korva::test
