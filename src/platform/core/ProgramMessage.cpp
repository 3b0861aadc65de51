/*
 * Puts the prefixed lines together first and hands them to stderr in a single write, then flushes.
 */
#include "platform/core/ProgramMessage.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace korva {

void printProgramMessage(const QString &text)
{
    const QString program = QCoreApplication::applicationName();
    QString lines;
    // Trimming the whole text first keeps a closing line break from adding a line with the name
    // alone; blank lines inside still get one.
    for (const QString &line : text.trimmed().split(QLatin1Char('\n')))
        lines += program + QLatin1String(": ") + line.trimmed() + QLatin1Char('\n');
    const QByteArray bytes = lines.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace korva
