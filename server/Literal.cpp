/*
 * Renders generated values as SQL text, using integer arithmetic for decimals so that no
 * floating-point rounding reaches the statements.
 */
#include "server/Literal.h"

#include "platform/db/SqlText.h"

namespace korva::standin {

QString Literal::null() { return QStringLiteral("NULL"); }

QString Literal::integer(qint64 value) { return QString::number(value); }

QString Literal::decimal(qint64 units, int scale)
{
    qint64 divisor = 1;
    for (int i = 0; i < scale; ++i)
        divisor *= 10;
    // The sign is split off first, because a whole part of zero would lose it: -5 with scale 2 has
    // divisor 100, whole part 0 and remainder 5 padded to 05, giving -0.05.
    const QString sign = units < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = units < 0 ? -units : units;
    if (scale == 0)
        return sign + QString::number(magnitude);
    return sign + QString::number(magnitude / divisor) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % divisor, scale, 10, QLatin1Char('0'));
}

QString Literal::text(const QString &value) { return db::quoteLiteral(value); }

QString Literal::date(const QDateTime &value)
{
    return db::quoteLiteral(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString Literal::blob(const QByteArray &bytes, db::Dialect dialect)
{
    // Hex digits need no escaping inside the quotes.
    const QString hex = QString::fromLatin1(bytes.toHex());
    if (dialect == db::Dialect::PostgreSQL)
        return QStringLiteral("'\\x%1'::bytea").arg(hex);
    return QStringLiteral("X'%1'").arg(hex);
}

} // namespace korva::standin
