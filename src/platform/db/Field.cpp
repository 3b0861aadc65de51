/*
 * Reads and converts one column's cell, asking the query afresh on each call, so a Field holds no
 * data and follows the query's current row. The as... readers choose a conversion by the type the
 * cell actually holds, while value() brings numeric cells to the column's declared type, borrowing
 * those readers for it. Null is settled first everywhere, before any conversion can throw.
 */
#include "platform/db/Field.h"

#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/text/Conversions.h"

#include <cmath>

namespace korva::db {

namespace {

QDateTime parseDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format :
         {"dd/MM/yyyy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss", "d/M/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        // The whole text must match: "05/03/2024 10:30" fails the first format and is taken by the
        // second, as 5 March.
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        // Rebuilt from its date and time parts because fromString gives local time, and fields
        // carry dates without a zone.
        if (dt.isValid())
            return text::dateTime(dt.date(), dt.time());
    }
    throw ConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

} // namespace

const QString &Field::name() const { return m_query->column(m_index).name; }

FieldType Field::type() const { return m_query->column(m_index).type; }

bool Field::isNull() const { return m_query->cellValue(m_index).isNull(); }

QVariant Field::value() const
{
    const FieldType type = m_query->column(m_index).type;
    QVariant v = m_query->currentValue(m_index);
    if (v.isNull())
        return QVariant();
    // A cell may hold another type than its column (SQLite keeps 5 in a REAL column as an
    // integer); the column's type is what callers see.
    switch (type) {
    case FieldType::Float:
        if (v.typeId() == QMetaType::LongLong)
            return QVariant(double(v.toLongLong()));
        // Text in a numeric column is parsed here, so value() can throw ConversionError too.
        if (v.typeId() != QMetaType::Double)
            return QVariant(asFloat());
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (v.typeId() != QMetaType::LongLong)
            return QVariant(qlonglong(asInteger()));
        break;
    default:
        break;
    }
    return v;
}

QString Field::asString() const
{
    const QVariant v = m_query->cellValue(m_index);
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return text::floatToText(v.toDouble());
    case QMetaType::QDateTime:
        return text::dateTimeToText(v.toDateTime());
    case QMetaType::QByteArray:
        // Each byte becomes one character, so no byte sequence is rejected as badly encoded.
        return QString::fromLatin1(v.toByteArray());
    default:
        // Keeps a Float column's text uniform when a cell holds an integer, as value() does for
        // its type.
        if (type() == FieldType::Float && v.typeId() == QMetaType::LongLong)
            return text::floatToText(double(v.toLongLong()));
        return v.toString();
    }
}

QString Field::displayText() const { return asString(); }

double Field::asFloat() const
{
    const QVariant v = m_query->cellValue(m_index);
    if (v.isNull())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
        return v.toDouble();
    case QMetaType::QString:
        return text::parseFloat(v.toString());
    default:
        throw ConversionError(QStringLiteral("Field '%1' cannot be read as a number").arg(name()));
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = m_query->cellValue(m_index);
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        // Rounds where a bare cast would cut off: 3.7 gives 4. In the default rounding mode halves
        // go to the even neighbour, so 2.5 gives 2.
        return qint64(std::nearbyint(v.toDouble()));
    case QMetaType::QString:
        return text::parseInteger(v.toString());
    default:
        throw ConversionError(QStringLiteral("Field '%1' cannot be read as an integer").arg(name()));
    }
}

QDateTime Field::asDateTime() const
{
    const QVariant v = m_query->cellValue(m_index);
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QString)
        return parseDateTimeText(v.toString());
    // Numbers end here as well: they are not taken as day counts.
    throw ConversionError(QStringLiteral("Field '%1' cannot be read as a date").arg(name()));
}

// Const because the Field itself does not change; copies for the same query and column see the new
// value.
void Field::setValue(const QVariant &value) const { m_query->setCellValue(m_index, value); }

} // namespace korva::db
