#pragma once

#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korva::db {

class Query;

// A column of a query seen at the query's current row. Cheap to copy; valid while the
// query stays open.
class Field {
public:
    Field(Query *query, int index) : m_query(query), m_index(index) {}

    int index() const { return m_index; }
    const QString &name() const;
    FieldType type() const;

    bool isNull() const;
    // Null gives an invalid QVariant; integers qlonglong, numbers double, dates QDateTime.
    // Dates carry no time zone: they come with the UTC spec, so that no conversion ever
    // shifts them (compare them with other such values, see text::dateTime).
    QVariant value() const;
    // Text form with the module's format settings: numbers with the decimal comma and no
    // thousands separators, dates as "dd/mm/yyyy" (with the time when it is not midnight).
    QString asString() const;
    // The text a grid or report shows; the same as asString until a display format applies.
    QString displayText() const;
    // Null reads as 0; text is converted and fails with ConversionError when it is no number.
    double asFloat() const;
    qint64 asInteger() const;
    // Null gives an invalid QDateTime; text is read as "dd/mm/yyyy[ hh:nn[:ss]]".
    QDateTime asDateTime() const;

    // Changes the value in the query's local cache (the query must be in edit state).
    void setValue(const QVariant &value) const;

private:
    Query *m_query;
    int m_index;
};

} // namespace korva::db
