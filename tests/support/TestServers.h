#pragma once

#include <QString>
#include <string>

namespace korva::test {

// Odbc: the PostgreSQL server reached through Qt's QODBC driver and unixODBC.
enum class Engine { SQLite, PostgreSQL, Odbc };

// For parameterised tests: "SQLite" / "PostgreSQL" / "ODBC".
std::string engineName(Engine engine);

struct TestServer {
    QString address;   // server address for Session::open
    QString adminUser; // a user that may create schemas and roles
    QString adminPassword;
};

// A new, empty database. SQLite: a fresh temporary folder that lives as long as the test
// program. PostgreSQL: a new database on the server named by KORVA_TEST_PG (password in
// KORVA_TEST_PG_PASSWORD); throws when the variable is missing or the server cannot be
// reached, so PostgreSQL tests fail rather than skip. Odbc: such a database reached through
// the data source named by KORVA_TEST_ODBC ("odbc:DSN=<dsn>;Database=<db>"), likewise failing
// when that is missing.
TestServer freshServer(Engine engine);

// The same database as `postgres` (a PostgreSQL one) through the ODBC data source named by
// KORVA_TEST_ODBC: "odbc:DSN=<dsn>;Database=<db>".
QString odbcAddress(const TestServer &postgres);

} // namespace korva::test
