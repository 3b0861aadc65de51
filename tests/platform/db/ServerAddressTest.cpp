#include "platform/db/ServerAddress.h"

#include <gtest/gtest.h>

namespace korva::db {
namespace {

// What an address is stored and shown as, and the login taken out of it.
TEST(ServerAddress, TheLoginIsTakenOutOfTheAddress)
{
    const struct {
        const char *text;
        const char *address;
        const char *user;
        const char *password;
    } cases[] = {
        {"postgresql://ADMIN:pw@db.example:5433/korva", "postgresql://db.example:5433/korva", "ADMIN", "pw"},
        {"postgres://ADMIN@db.example/korva", "postgres://db.example/korva", "ADMIN", ""},
        // A "@" or ":" in the password is percent-encoded, or the last "@" ends the login.
        {"postgresql://ADMIN:p%40s%3Aw@/korva?host=/tmp/s", "postgresql:///korva?host=/tmp/s", "ADMIN", "p@s:w"},
        {"postgresql://ADMIN:p@ss@host/korva", "postgresql://host/korva", "ADMIN", "p@ss"},
        {"postgresql:///korva?host=/tmp/s&user=ADMIN&password=pw&sslmode=disable",
         "postgresql:///korva?host=/tmp/s&sslmode=disable", "ADMIN", "pw"},
        {"postgresql:///korva?password=pw", "postgresql:///korva", "", "pw"},
        // A "@" after the host belongs to the path or query, not to a login.
        {"postgresql://host/korva?application_name=a@b", "postgresql://host/korva?application_name=a@b", "", ""},
        {"odbc:DSN=KORVA;UID=ADMIN;PWD={p;w}", "odbc:DSN=KORVA", "ADMIN", "p;w"},
        {"odbc:KORVA", "odbc:KORVA", "", ""},
        {"sqlite:/var/lib/korva/demo", "sqlite:/var/lib/korva/demo", "", ""},
        {"oracle://db.example:1521/KORVA", "oracle://db.example:1521/KORVA", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const ServerAddress split = ServerAddress::split(QString::fromUtf8(c.text));
        EXPECT_EQ(split.address.toStdString(), c.address);
        EXPECT_EQ(split.user.toStdString(), c.user);
        EXPECT_EQ(split.password.toStdString(), c.password);
    }
}

} // namespace
} // namespace korva::db
