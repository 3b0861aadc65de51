/*
 * Converts connection parameters between text and a list of lines, and looks a value up by
 * scanning those lines from the top.
 */
#include "platform/db/ParamList.h"

#include <QRegularExpression>

namespace korva::db {

QString ParamList::text() const
{
    QString out;
    for (const QString &line : m_lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

ParamList ParamList::fromText(const QString &text)
{
    // CR LF comes first in the pattern, or it would count as two breaks.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return ParamList(lines);
}

std::optional<QString> ParamList::value(const QString &name) const
{
    for (const QString &line : m_lines) {
        // Only the first '=' splits, so a value may hold more.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QStringView lineName = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return std::nullopt;
}

} // namespace korva::db
