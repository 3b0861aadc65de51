#include "platform/db/ResultRows.h"

#include "platform/db/ColumnType.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>

namespace korva::db {

namespace {

// SQLite keeps dates as text in one form; a text in exactly that form is a date.
bool looksLikeStoredDate(const QString &s)
{
    if (s.size() != 19 && s.size() != 10)
        return false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep) {
            const char want = i < 10 ? '-' : (i == 10 ? ' ' : ':');
            if (c != QLatin1Char(want))
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// Read by hand: the general parsers and local time both cost a time-zone look-up per value.
QDateTime storedDate(const QString &s)
{
    auto num = [&s](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i)
            v = v * 10 + (s[i].unicode() - '0');
        return v;
    };
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    const QTime time = s.size() == 19 ? QTime(num(11, 2), num(14, 2), num(17, 2)) : QTime(0, 0);
    return QDateTime(date, time, Qt::UTC);
}

// Oracle names unquoted columns in capitals; the other engines do not.
QString oracleFieldName(const QString &name, Dialect dialect)
{
    if (dialect == Dialect::Oracle)
        return name;
    for (const QChar c : name)
        if (c.isUpper())
            return name;
    return name.toUpper();
}

} // namespace

void ResultRows::takeColumns(const QSqlQuery &q, RowStore &rows)
{
    const QSqlRecord record = q.record();
    std::vector<RowStore::Column> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.push_back(
            {oracleFieldName(record.fieldName(i), m_dialect), columnType(q, record.field(i), i, m_dialect, m_driver)});
    m_typed.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        m_typed[i] = columns[i].type != FieldType::Unknown;
    m_columnsKnown = true;
    rows.reset(columns);
}

bool ResultRows::append(QSqlQuery &q, RowStore &rows, qsizetype until, const std::function<bool()> &stop)
{
    const bool sqlite = m_dialect == Dialect::SQLite;
    const int n = rows.columnCount();
    bool more = true;
    while (rows.rowCount() < until && !(stop && stop()) && (more = q.next())) {
        rows.beginRow();
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (!m_typed[size_t(i)] && !v.isNull()) {
                // The driver could not tell the type: the first value decides.
                FieldType t = typeOfValue(v.typeId());
                if (sqlite && t == FieldType::String && looksLikeStoredDate(v.toString()))
                    t = FieldType::DateTime;
                if (sqlite && t == FieldType::LargeInt)
                    t = FieldType::Integer;
                rows.setColumnType(i, t);
                m_typed[size_t(i)] = true;
            }
            if (sqlite && v.typeId() == QMetaType::QString && rows.columns()[size_t(i)].type == FieldType::DateTime &&
                looksLikeStoredDate(v.toString()))
                v = storedDate(v.toString());
            // SQLite types an expression by its first value: a fraction after whole numbers
            // makes the column a float one, so that no later value is cut to a whole number.
            if (sqlite && v.typeId() == QMetaType::Double && isInteger(rows.columns()[size_t(i)].type))
                rows.setColumnType(i, FieldType::Float);
            // Its integers are all 64-bit ones: a value beyond 32 bits makes the column a
            // large-integer one, whatever its declared type.
            if (sqlite && v.typeId() == QMetaType::LongLong && rows.columns()[size_t(i)].type == FieldType::Integer &&
                !std::in_range<int>(v.toLongLong()))
                rows.setColumnType(i, FieldType::LargeInt);
            rows.append(v);
        }
        rows.endRow();
    }
    return more;
}

void ResultRows::end(RowStore &rows)
{
    for (int i = 0; i < rows.columnCount(); ++i)
        if (rows.columns()[size_t(i)].type == FieldType::Unknown)
            rows.setColumnType(i, FieldType::String);
}

} // namespace korva::db
