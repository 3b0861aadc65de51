#include "platform/db/ColumnType.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace korva::db {

namespace {

// The type numbers a driver keeps in QSqlField::typeID() for its integers, by size.
struct IntegerTypes {
    int small[2];
    int integer;
    int large;
};
// QPSQL: PostgreSQL's pg_type.oid of int2, int4 and int8.
constexpr IntegerTypes kPgIntegers{{21, 21}, 23, 20};
// QODBC: the ODBC SQL types.
constexpr IntegerTypes kOdbcIntegers{{SQL_SMALLINT, SQL_TINYINT}, SQL_INTEGER, SQL_BIGINT};

// Both drivers report 16- and 32-bit integers alike; the field keeps the type number.
FieldType byTypeNumber(const QSqlField &field, const IntegerTypes &types)
{
    const int id = field.typeID();
    if (id == types.small[0] || id == types.small[1])
        return FieldType::SmallInt;
    if (id == types.integer)
        return FieldType::Integer;
    if (id == types.large)
        return FieldType::LargeInt;
    return typeOfValue(field.metaType().id());
}

// SQLite gives integer affinity to every declared type that contains "INT"; its size is the
// one the name says in SQL.
FieldType declaredSqliteType(const QSqlQuery &query, int column)
{
    const QVariant handle = query.result()->handle();
    sqlite3_stmt *stmt = handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
    const char *declared = stmt ? sqlite3_column_decltype(stmt, column) : nullptr;
    const QByteArray name = QByteArray(declared).toUpper();
    if (!name.contains("INT"))
        return FieldType::Unknown;
    if (name.contains("BIGINT") || name.contains("INT8"))
        return FieldType::LargeInt;
    if (name.contains("SMALLINT") || name.contains("TINYINT") || name.contains("INT2"))
        return FieldType::SmallInt;
    return FieldType::Integer;
}

} // namespace

FieldType typeOfValue(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QString:
        return FieldType::String;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

FieldType columnType(const QSqlQuery &query, const QSqlField &field, int column, Dialect dialect, Driver driver)
{
    if (driver == Driver::Odbc)
        return byTypeNumber(field, kOdbcIntegers);
    switch (dialect) {
    case Dialect::PostgreSQL:
        return byTypeNumber(field, kPgIntegers);
    case Dialect::SQLite: {
        // The driver types a column by its first value; a declared integer keeps its size.
        const FieldType declared = declaredSqliteType(query, column);
        if (declared != FieldType::Unknown)
            return declared;
        // An expression's integers count as 32-bit ones until a larger value comes.
        const FieldType type = typeOfValue(field.metaType().id());
        if (type == FieldType::String)
            return FieldType::Unknown;
        return isInteger(type) ? FieldType::Integer : type;
    }
    case Dialect::Oracle:
        return typeOfValue(field.metaType().id());
    }
    return FieldType::Unknown;
}

} // namespace korva::db
