#pragma once

#include "platform/db/Dialect.h"

#include <QString>
#include <QStringList>

namespace korva::db {

// Rewrites the Oracle SQL of the module for another engine. The result is one or more
// statements to run in order (an anonymous block becomes one statement per step); for
// Oracle it is the text unchanged. Parameters (":name") are kept as they stand; text
// inside string literals, quoted identifiers and comments is never changed. A construct
// that cannot be translated raises UnsupportedSqlError naming it.
QStringList adaptToDialect(const QString &oracleSql, Dialect dialect);

} // namespace korva::db
