/*
 * Keeps a process-wide list of names behind one mutex and runs stat on each of them at every
 * lookup, so the answer follows what the names lead to at that moment.
 */
#include "platform/core/InputFiles.h"

#include <QFile>
#include <QStringList>
#include <mutex>

namespace korva {

namespace {

std::mutex mutex;

QStringList &paths()
{
    static QStringList list;
    return list;
}

} // namespace

void InputFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    const std::lock_guard lock(mutex);
    if (!paths().contains(path))
        paths().append(path);
}

std::optional<QString> InputFiles::find(const struct stat &file)
{
    const std::lock_guard lock(mutex);
    for (const QString &path : paths()) {
        struct stat info {};
        // A name whose stat fails is passed over but stays listed for later lookups.
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_dev == file.st_dev &&
            info.st_ino == file.st_ino)
            return path;
    }
    return std::nullopt;
}

} // namespace korva
