#pragma once

namespace korva::db {

// The Qt driver a session runs on. The dialect says what SQL the server speaks; the driver
// says what the connection can do beside SQL: only QPSQL hands out libpq's connection (values
// apart from the text, cursors, cancel), only QSQLITE sqlite3's, and only QODBC an ODBC
// statement handle to cancel.
enum class Driver { Sqlite, Libpq, Oci, Odbc };

} // namespace korva::db
