/*
 * Starts an external program for a file: the desktop's choice when a query names one, otherwise
 * the office suite. The query is waited for, while the viewer is only launched and left on its
 * own.
 */
#include "forms/SpreadsheetOpener.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace korva::forms::SpreadsheetOpener {

namespace {

constexpr int kQueryWaitMs = 10000;

// The desktop file of the desktop's default application for the file's type; empty when
// there is none or it cannot be asked.
QString desktopApplicationFor(const QString &path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    // Also false when xdg-mime could not be started. The second wait, after kill(), lets the
    // process end before query is destroyed.
    if (!query.waitForFinished(kQueryWaitMs)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

bool openWithDesktop(const QString &path)
{
    // An empty answer returns false, and open then tries the office suite.
    if (desktopApplicationFor(path).isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()});
}

bool openWithOfficeSuite(const QString &path)
{
    return QProcess::startDetached(QStringLiteral("soffice"), {QStringLiteral("--nologo"), fileAddress(path)});
}

} // namespace

bool open(const QString &path) { return openWithDesktop(path) || openWithOfficeSuite(path); }

QString fileAddress(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

} // namespace korva::forms::SpreadsheetOpener
