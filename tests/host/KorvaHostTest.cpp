#include "host/korva_host.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "server/StandIn.h"
#include "support/TestServers.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace korva::test {
namespace {

// unique_ptr skips its deleter for a null pointer, so a failed open never reaches
// korva_session_close through here; closing null is exercised separately.
struct SessionCloser {
    void operator()(KorvaSession *s) const { korva_session_close(s); }
};
using HostSession = std::unique_ptr<KorvaSession, SessionCloser>;

class KorvaHostTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        server = freshServer(GetParam());
        auto admin = db::Session::open(server.address, server.adminUser, server.adminPassword, QStringLiteral("admin"));
        standin::create(*admin, standin::Content::Empty);
    }

    // A null password selects the administrator's, while an empty but non-null one is passed on as
    // given. The toUtf8() temporaries live until the whole call expression ends, so the char
    // pointers stay valid throughout the open.
    HostSession open(const char *name = nullptr, const QString &password = QString())
    {
        return HostSession(
            korva_session_open(server.address.toUtf8().constData(), server.adminUser.toUtf8().constData(),
                               (password.isNull() ? server.adminPassword : password).toUtf8().constData(), name));
    }

    TestServer server;
};

TEST_P(KorvaHostTest, TheHandleIsASessionOfTheGivenName)
{
    HostSession plain = open();
    ASSERT_TRUE(plain) << korva_host_last_error();
    // Success must leave an empty string, not a null pointer: EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(korva_host_last_error(), "");
    auto *session = static_cast<db::Session *>(korva_session_handle(plain.get()));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->name(), QStringLiteral("Default"));

    HostSession named = open("Relatorios");
    ASSERT_TRUE(named) << korva_host_last_error();
    EXPECT_EQ(static_cast<db::Session *>(korva_session_handle(named.get()))->name(), QStringLiteral("Relatorios"));
    EXPECT_EQ(korva_session_handle(nullptr), nullptr);
}

TEST_P(KorvaHostTest, ExecRunsOracleTextInTheSessionThatAModuleAdopts)
{
    HostSession host = open();
    ASSERT_TRUE(host) << korva_host_last_error();
    ASSERT_EQ(korva_session_exec(host.get(), "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(7); END;"), 0)
        << korva_host_last_error();

    // Declared after the host session, so it is destroyed first and never outlives the session it
    // has adopted.
    db::Database component(QStringLiteral("Data_Base"));
    component.setHandle(static_cast<db::Session *>(korva_session_handle(host.get())));
    db::Query query;
    query.setSql({QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")});
    query.open();
    // The 7 was set through the C API and is read back through the C++ query, which shows that
    // both work on the same session state.
    EXPECT_EQ(query.field(0).asInteger(), 7);
}

TEST_P(KorvaHostTest, FailuresGiveTheirTextAndASuccessClearsIt)
{
    HostSession host = open();
    ASSERT_TRUE(host);
    EXPECT_EQ(korva_session_exec(host.get(), "select * from korva.nao_existe"), -1);
    EXPECT_STRNE(korva_host_last_error(), "");
    // A null session replaces the text of the failed select before it, so the message is that of
    // the latest failure.
    EXPECT_EQ(korva_session_exec(nullptr, "BEGIN NULL; END;"), -1);
    EXPECT_STREQ(korva_host_last_error(), "No session");
    EXPECT_EQ(korva_session_exec(host.get(), "BEGIN KORVA.SET_NLS_PARAMETERS; END;"), 0);
    EXPECT_STREQ(korva_host_last_error(), "");

    EXPECT_EQ(korva_session_open(nullptr, "u", "p", nullptr), nullptr);
    EXPECT_STREQ(korva_host_last_error(), "No server address given");
    EXPECT_EQ(korva_session_open("nowhere:x", "u", "p", nullptr), nullptr);
    EXPECT_STRNE(korva_host_last_error(), "");
    korva_session_close(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, KorvaHostTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

// SQLite has no passwords: this is about the server's refusal.
TEST(KorvaHostPostgreSQLTest, AWrongPasswordIsNeverInTheErrorText)
{
    const TestServer server = freshServer(Engine::PostgreSQL);
    const QString wrong = QStringLiteral("Errada9XQZ");
    EXPECT_EQ(korva_session_open(server.address.toUtf8().constData(), server.adminUser.toUtf8().constData(),
                                 wrong.toUtf8().constData(), nullptr),
              nullptr);
    const std::string error = korva_host_last_error();
    // Checked before the search, because an empty text would pass it without proving anything.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find(wrong.toStdString()), std::string::npos) << error;
}

} // namespace
} // namespace korva::test
