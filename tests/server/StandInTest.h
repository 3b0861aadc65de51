#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "server/StandIn.h"
#include "support/TestServers.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace korva::test {

// A stand-in created on a fresh database of each engine, with sessions of its users that
// run the module's Oracle text through components named after them.
class StandInTest : public ::testing::TestWithParam<Engine> {
protected:
    using Bind = std::function<void(db::Query &)>;

    void SetUp() override;
    void TearDown() override;

    bool isSqlite() const { return GetParam() == Engine::SQLite; }
    void createStandIn(standin::Content content, qint64 rows = 0);

    // A new session of the ordinary user `user` (PostgreSQL: a login role made by
    // createUser; a superuser would see every session's rows), adopted by a component
    // whose alias is `alias`.
    db::Session &connect(const QString &alias, const QString &user);
    // The first column of the first row (an invalid QVariant for null or no row).
    QVariant value(const QString &alias, const QStringList &sql, const Bind &bind = {});
    void exec(const QString &alias, const QStringList &sql, const Bind &bind = {});
    // Engine text on the administrator's session, with positional values.
    void adminExec(const QString &sql, const QVariantList &values = {});
    QVariant adminValue(const QString &sql);
    qint64 adminCount(const QString &table);

    TestServer server;
    std::unique_ptr<db::Session> admin;

private:
    struct UserSession {
        std::unique_ptr<db::Session> session;
        std::unique_ptr<db::Database> database; // destroyed first: it only adopts the session
    };
    std::map<QString, UserSession> m_sessions;
    QStringList m_users;
};

#define KORVA_STANDIN_ENGINES(Suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                           \
                             ::testing::Values(::korva::test::Engine::SQLite, ::korva::test::Engine::PostgreSQL),      \
                             [](const auto &info) { return ::korva::test::engineName(info.param); })

// Also through QODBC: the stand-in made and its objects reached through the ODBC data source.
#define KORVA_STANDIN_ENGINES_AND_ODBC(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                           \
                             ::testing::Values(::korva::test::Engine::SQLite, ::korva::test::Engine::PostgreSQL,       \
                                               ::korva::test::Engine::Odbc),                                           \
                             [](const auto &info) { return ::korva::test::engineName(info.param); })

} // namespace korva::test
