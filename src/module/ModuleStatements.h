#pragma once

#include <QString>
#include <vector>

namespace korva::module {

// How the server may look at a statement without its effects.
enum class StatementKind {
    Query,  // a SELECT
    Change, // a DML statement
    Block,  // an anonymous PL/SQL block calling server objects
    Role,   // SET ROLE: a session statement that carries the role password
};

struct ModuleStatement {
    QString name; // a file name: letters, digits, '-' and '_'
    QString text; // as the module hands it to the database layer, before any dialect
    StatementKind kind;
};

// Every statement the module sends, built by the functions that send them; the lookups' base
// texts (their searches and orderings change only WHERE and ORDER BY lines). The role statement
// carries `rolePassword`.
std::vector<ModuleStatement> moduleStatements(const QString &rolePassword);

} // namespace korva::module
