#include "platform/db/ColumnType.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace korva::db {

namespace {

// PostgreSQL's type numbers (pg_type.oid) of its integers.
constexpr int kPgInt8 = 20;
constexpr int kPgInt2 = 21;
constexpr int kPgInt4 = 23;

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
    if (driver == Driver::Odbc) {
        // QODBC reports 16- and 32-bit integers alike; the field keeps the SQL type.
        switch (field.typeID()) {
        case SQL_SMALLINT:
        case SQL_TINYINT:
            return FieldType::SmallInt;
        case SQL_INTEGER:
            return FieldType::Integer;
        case SQL_BIGINT:
            return FieldType::LargeInt;
        default:
            return typeOfValue(field.metaType().id());
        }
    }
    switch (dialect) {
    case Dialect::PostgreSQL:
        // The driver reports 16- and 32-bit integers alike.
        switch (field.typeID()) {
        case kPgInt2:
            return FieldType::SmallInt;
        case kPgInt4:
            return FieldType::Integer;
        case kPgInt8:
            return FieldType::LargeInt;
        default:
            return typeOfValue(field.metaType().id());
        }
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
