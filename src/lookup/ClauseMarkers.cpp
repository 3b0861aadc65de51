/*
 * Edits a wrapped query's text in place, finding the lines to replace by their marker comments.
 */
#include "lookup/ClauseMarkers.h"

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace korva::lookup {

namespace {

// Index of the last line holding the marker; 0 when none does.
int lastLineWith(const db::Query &query, const char *marker)
{
    const QString text = QString::fromLatin1(marker);
    // Searching from the end passes over markers inside the wrapped SQL above.
    for (int i = query.lineCount() - 1; i >= 0; --i)
        if (query.sql().at(i).contains(text))
            return i;
    return 0;
}

} // namespace

void replaceWhereLine(db::Query &query, const QString &whereLine)
{
    const int w = lastLineWith(query, kWhereMarker);
    const int o = lastLineWith(query, kOrderByMarker);
    // With w = 3 and o = 5, two lines go; later ones move up, so index 3 is removed each time. The
    // two insertions put the ORDER BY marker back at 5.
    for (int i = 0; i < o - w; ++i)
        query.removeLine(w);
    query.insertLine(w, QString::fromLatin1(kWhereMarker));
    query.insertLine(w + 1, whereLine);
}

void replaceOrderByLine(db::Query &query, const QString &fieldName)
{
    const int o = lastLineWith(query, kOrderByMarker);
    while (query.lineCount() > o)
        query.removeLine(o);
    query.addLine(QString::fromLatin1(kOrderByMarker));
    query.addLine(QStringLiteral("ORDER BY ") + db::quoteIdentifier(fieldName));
}

} // namespace korva::lookup
