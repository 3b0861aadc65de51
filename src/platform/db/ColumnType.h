#pragma once

#include "platform/db/Dialect.h"
#include "platform/db/Driver.h"
#include "platform/db/FieldType.h"

class QSqlField;
class QSqlQuery;

namespace korva::db {

// The type of a value as the driver hands it over.
FieldType typeOfValue(int metaTypeId);

// The type of `field`, column `column` of the query's result, as its engine declares it:
// PostgreSQL by the column's type, SQLite by the declared type of a table column, any server
// through ODBC by the column's SQL type; Unknown where only the values can tell.
FieldType columnType(const QSqlQuery &query, const QSqlField &field, int column, Dialect dialect, Driver driver);

} // namespace korva::db
