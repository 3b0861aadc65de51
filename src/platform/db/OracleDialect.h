#pragma once

#include "platform/db/Dialect.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace korva::db {

struct AdaptedSql {
    QStringList statements;
    // Values that the adapter took out of the Oracle text to send bound, never as text
    // (the role and password of SET ROLE), by the parameter name the statements give them.
    QList<QPair<QString, QString>> values;
};

// Rewrites the Oracle SQL of the module for another engine. The result is one or more
// statements to run in order (an anonymous block becomes one statement per step); for
// Oracle it is the text unchanged. Parameters (":name") are kept as they stand; text
// inside string literals, quoted identifiers and comments is never changed. A construct
// that cannot be translated raises UnsupportedSqlError naming it.
AdaptedSql adaptToDialect(const QString &oracleSql, Dialect dialect);

} // namespace korva::db
