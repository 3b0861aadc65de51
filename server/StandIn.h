#pragma once

#include <QList>
#include <QString>

namespace korva::db {
class Session;
}

namespace korva::standin {

// What `create` puts into the new database besides its schemas, tables and server objects.
enum class Content {
    Empty, // no rows (korva.papel still gets the role password, when the settings hold one)
    Demo,  // the generator's data at demo size (kDemoItemRows item rows)
    Scale, // the generator's data with exactly `rows` item rows
};

inline constexpr qint64 kDemoItemRows = 3000;

// The database role that the module enables after a login of its own.
inline constexpr const char *kModuleRole = "KORVA_USER";

// The PostgreSQL group role that holds the grants the module needs in the database that
// `session` is on: "korva_usuario_<database>", one per database of the server, so that a user
// of one reads nothing of another. `createUser` makes its login roles members of it.
QString postgresGroupRole(db::Session &session);

struct CreateSummary {
    // False when the installation settings hold no role password: korva.papel stays empty
    // and enabling the role fails.
    bool rolePasswordSet = false;
};

// Makes every SQLite session that opens from now on a stand-in one: the database layer attaches
// the files of the suite's schemas (korva, korva_mat, korva_fis, korva_fin) and the server
// objects are registered on the connection (a connect hook). Every PostgreSQL session first
// sets its search path to pg_catalog and the stand-in's schemas (postgresSearchPath), so that no
// object a user planted elsewhere is ever called. Idempotent; hosts and tests call it once
// before opening sessions on a stand-in or creating its files.
void install();

// Creates the stand-in suite database on the server of `admin`: schemas, tables, server
// objects, then the content and the indexes. SQLite: `admin` is a session on the folder
// ("sqlite:<folder>"). PostgreSQL: `admin` may create schemas and roles; the group role
// is created when missing. The role password comes from the installation settings.
// Throws DatabaseError when an object already exists or the server refuses a step.
CreateSummary create(db::Session &admin, Content content, qint64 rows = 0);

// Stores the password of the module's role (its SHA-256, never the text) in korva.papel,
// replacing the one there; an empty password leaves the role without a row.
void setRolePassword(db::Session &admin, const QString &rolePassword);

// Makes `name` a user of the stand-in with the company and receipt-category permissions
// that the demo data gives that name (none for a name the demo does not know).
// PostgreSQL: also creates or updates the LOGIN role `name`, spelt in upper case as the
// suite's users are, with `password`, as a member of the group role; tolerates a role
// that already exists. SQLite: a user is just a connection's user name.
void createUser(db::Session &admin, const QString &name, const QString &password);

struct TableCount {
    QString table; // schema.table, lower case
    qint64 rows = 0;
};

// Every table of the stand-in with its row count: korva.korva_session (only the rows of
// `session`) first, then the others in creation order.
QList<TableCount> tableCounts(db::Session &session);

} // namespace korva::standin
