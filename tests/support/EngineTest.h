#pragma once

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "support/TestServers.h"

#include <gtest/gtest.h>
#include <memory>

namespace korva::test {

// A test run once per engine, with a fresh database, a session opened on it and the
// component "Data_Base" adopting that session.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        server = freshServer(GetParam());
        session = db::Session::open(server.address, server.adminUser, server.adminPassword);
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setHandle(session.get());
    }
    void TearDown() override
    {
        database.reset();
        session.reset();
    }

    bool isSqlite() const { return GetParam() == Engine::SQLite; }
    // Engine text for set-up, picked by engine.
    void native(const char *sqlite, const char *postgres) const
    {
        session->execNative(QString::fromUtf8(isSqlite() ? sqlite : postgres));
    }

    TestServer server;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<db::Database> database;
};

#define KORVA_INSTANTIATE_ENGINES(Suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                           \
                             ::testing::Values(::korva::test::Engine::SQLite, ::korva::test::Engine::PostgreSQL),      \
                             [](const auto &info) { return ::korva::test::engineName(info.param); })

// Also through QODBC, for the suites whose cases would show a driver that behaves otherwise
// (types, values, NULLs, dates, errors, the module's statements).
#define KORVA_INSTANTIATE_ENGINES_AND_ODBC(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                           \
                             ::testing::Values(::korva::test::Engine::SQLite, ::korva::test::Engine::PostgreSQL,       \
                                               ::korva::test::Engine::Odbc),                                           \
                             [](const auto &info) { return ::korva::test::engineName(info.param); })

} // namespace korva::test
