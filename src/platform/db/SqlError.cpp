/*
 * Builds a DatabaseError from a Qt SQL error: the database's text is preferred, the driver's
 * stands in when that is blank, and the chosen text is then filtered line by line.
 */
#include "platform/db/SqlError.h"

#include <QStringList>

namespace korva::db {

DatabaseError sqlErrorToException(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    QStringList kept;
    bool inExcerpt = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("LINE "))) {
            inExcerpt = true; // the quoted line and the caret line under it
            continue;
        }
        if (inExcerpt && line.trimmed() == QLatin1String("^"))
            continue;
        if (inExcerpt && line.trimmed().startsWith(QLatin1Char('^')))
            continue;
        // Any other line ends the excerpt, so a DETAIL or HINT after the caret line is kept.
        inExcerpt = false;
        kept << line;
    }
    return DatabaseError(kept.join(QLatin1Char('\n')).trimmed());
}

} // namespace korva::db
