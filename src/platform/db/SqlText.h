#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace korva::db {

// Parameters of a statement: ":name" outside string literals, quoted identifiers and
// comments. Names match without regard to case; a name used several times is one
// parameter. The result lists each name once, spelt as at its first occurrence, in order
// of first occurrence. ":=" (PL/SQL assignment) is not a parameter.
QStringList parameterNames(const QString &sql);

// The text sent to a driver: comments removed, each ":name" replaced by what
// placeholderFor(name) returns (normally "?"). `names` receives the parameter name of each
// placeholder in order, one entry per occurrence. A "?" outside literals, quoted
// identifiers and comments raises DatabaseError (positional and named marks never mix).
struct PositionalText {
    QString text;
    QStringList names;
};
PositionalText toPositional(const QString &sql, const std::function<QString(const QString &name)> &placeholderFor);

// Doubles the single quotes of a value and puts it between single quotes.
QString quoteLiteral(const QString &value);
// Doubles the double quotes of an identifier and puts it between double quotes.
QString quoteIdentifier(const QString &name);

} // namespace korva::db
