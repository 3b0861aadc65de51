#pragma once

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "support/TestServers.h"

#include <gtest/gtest.h>
#include <memory>

namespace korva::test {

// A test on a fresh SQLite stand-in folder, with a session open on it and the component
// "Data_Base" adopting that session. For tests that need a database but not both engines.
class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TestServer server = freshServer(Engine::SQLite);
        session = db::Session::open(server.address, server.adminUser, server.adminPassword);
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setHandle(session.get());
    }

    std::unique_ptr<db::Session> session;
    std::unique_ptr<db::Database> database;
};

} // namespace korva::test
