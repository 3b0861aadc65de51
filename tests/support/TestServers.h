#pragma once

#include <QString>
#include <string>

namespace korva::test {

enum class Engine { SQLite, PostgreSQL };

// For parameterised tests: "SQLite" / "PostgreSQL".
std::string engineName(Engine engine);

struct TestServer {
    QString address;       // server address for Session::open
    QString adminUser;     // a user that may create schemas and roles
    QString adminPassword;
};

// A new, empty database. SQLite: a fresh temporary folder that lives as long as the test
// program. PostgreSQL: a new database on the server named by KORVA_TEST_PG (password in
// KORVA_TEST_PG_PASSWORD); throws when the variable is missing or the server cannot be
// reached, so PostgreSQL tests fail rather than skip.
TestServer freshServer(Engine engine);

} // namespace korva::test
