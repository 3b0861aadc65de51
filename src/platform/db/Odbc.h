#pragma once

#include <QString>

namespace korva::db::odbc {

// What the layer asks of unixODBC beside Qt's QODBC driver, on the handles QODBC hands out
// (SQLHDBC of the connection, SQLHSTMT of a statement).

// The text QODBC opens for the address "odbc:<rest>" with this login: `rest` is a data source
// name or a connection string naming one (DSN=) or a driver (DRIVER=). The password travels in
// braces, so that no ";" in it adds a key; what cannot travel so (a "}" in the password; ";",
// "{" or "}" in the user name) is refused.
// Throws DatabaseError.
QString connectionText(const QString &rest, const QString &user, const QString &password);

// The server's product name as the driver reports it (SQL_DBMS_NAME).
QString serverProduct(void *connection);
// How many statements the connection may have active at once (SQL_MAX_CONCURRENT_ACTIVITIES;
// 0: no limit).
int concurrentStatements(void *connection);
// Whether the driver found the connection gone (SQL_ATTR_CONNECTION_DEAD).
bool connectionDead(void *connection);
// The SQLSTATE of the first diagnostic the statement holds (empty: none).
QString sqlState(void *statement);
// A PostgreSQL failure as psqlODBC reports it ("ERROR: text;\nError while executing the
// query") in the form libpq gives it ("ERROR:  text", then "(SQLSTATE)"): without the driver's
// own line, each label followed by two spaces.
QString postgresText(const QString &odbcText, const QString &sqlState);
// Asks the driver to cancel the statement running on `statement` (SQLCancel); from another
// thread too.
void cancel(void *statement);

} // namespace korva::db::odbc
