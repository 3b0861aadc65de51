#include "platform/db/ParamBinding.h"

#include "platform/db/Session.h"
#include "platform/db/SqlText.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace korva::db {

namespace {

QVariant bindValue(const Param &p, Dialect dialect)
{
    switch (p.type()) {
    case Param::Type::Integer:
        return p.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : p.value();
    case Param::Type::Float:
        return p.isNull() ? QVariant(QMetaType::fromType<double>()) : p.value();
    case Param::Type::Date: {
        if (p.isNull())
            return QVariant(QMetaType::fromType<QString>());
        // Dates carry no time zone: off Oracle they travel as text, which the statement
        // casts where the engine needs a type, so no driver shifts them by an offset.
        const QDateTime dt = p.value().toDateTime();
        if (dialect == Dialect::Oracle)
            return QDateTime(dt.date(), dt.time());
        return QString(dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                       dt.time().toString(QStringLiteral("HH:mm:ss")));
    }
    default:
        return p.isNull() ? QVariant(QMetaType::fromType<QString>()) : p.value();
    }
}

// A parameter as libpq's text value; no value means null.
std::optional<QByteArray> libpqValue(const Param &p)
{
    if (p.isNull())
        return std::nullopt;
    switch (p.type()) {
    case Param::Type::Integer:
        return QByteArray::number(p.value().toLongLong());
    case Param::Type::Float: {
        const double v = p.value().toDouble();
        if (std::isnan(v))
            return QByteArrayLiteral("NaN");
        if (std::isinf(v))
            return v < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
        // The shortest text that reads back as the same double, as the driver writes it.
        return QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    default:
        return bindValue(p, Dialect::PostgreSQL).toString().toUtf8();
    }
}

} // namespace

QString placeholderFor(Dialect dialect, Param::Type type, const QString &mark)
{
    if (dialect != Dialect::PostgreSQL)
        return mark;
    // PostgreSQL fixes a parameter's type when it prepares; say what the value is where
    // the text alone leaves it open. Text stays untyped so that the server converts it
    // to whatever it is compared with, as Oracle does.
    switch (type) {
    case Param::Type::Integer:
        return QStringLiteral("CAST(%1 AS bigint)").arg(mark);
    case Param::Type::Float:
        return QStringLiteral("CAST(%1 AS numeric)").arg(mark);
    case Param::Type::Date:
        return QStringLiteral("CAST(%1 AS timestamp)").arg(mark);
    default:
        return mark;
    }
}

void bindAndRun(QSqlQuery &q, const PositionalText &statement, const ParamLookup &param, Session &session)
{
    bool ok;
    try {
        if (statement.names.isEmpty()) {
            ok = session.run(q, statement.text);
        } else {
            for (int i = 0; i < statement.names.size(); ++i)
                q.bindValue(i, bindValue(param(statement.names[i]), session.dialect()));
            ok = session.run(q);
        }
    } catch (...) {
        q.finish(); // stopped while it ran
        throw;
    }
    if (!ok) {
        const QSqlError error = q.lastError();
        q.finish();
        throw session.failure(error);
    }
}

std::vector<std::optional<QByteArray>> libpqValues(const QStringList &names, const ParamLookup &param)
{
    std::vector<std::optional<QByteArray>> values;
    values.reserve(size_t(names.size()));
    for (const QString &name : names)
        values.push_back(libpqValue(param(name)));
    return values;
}

} // namespace korva::db
