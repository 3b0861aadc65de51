#pragma once

#include <QString>

namespace korva::db {

class Session;

// Has the server look at a statement of Oracle text, as the dialect adapter hands it to the
// session's engine, without running it; throws DatabaseError with the server's text when it
// refuses (a missing table, column or function, or a missing privilege where the engine checks
// it before running). Parameters stay unbound.
//   SQLite      the statement is prepared (sqlite3_prepare) and dropped.
//   PostgreSQL  prepared with libpq (parameter types inferred by the server, as when the layer
//               sends the statement with its values), then EXPLAIN EXECUTE with a null for each
//               parameter, on a generic plan, inside a transaction that is rolled back; then
//               deallocated. EXPLAIN also checks table and function privileges.
//   Oracle      DBMS_SQL.OPEN_CURSOR / PARSE / CLOSE_CURSOR in an anonymous block. PARSE runs a
//               DDL statement at once, so only SELECT, WITH, INSERT, UPDATE, DELETE, MERGE and
//               anonymous blocks (BEGIN, DECLARE) are accepted.
// An anonymous block becomes whatever the adapter makes of it: every statement is looked at.
void checkWithoutRunning(Session &session, const QString &oracleSql);

} // namespace korva::db
