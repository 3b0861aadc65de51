/*
 * Finds the INI file with the settings of the installation, checks that it can be read and copies
 * its [database] group into an InstallationSettings value. load() takes the path from
 * defaultPath() and passes it to load(path, mayBeMissing), which first asks unusable() for a
 * reason to refuse. That check looks at the file system directly, since QSettings reports no error
 * for a file that is not there.
 */
#include "platform/db/InstallationSettings.h"

#include "platform/core/Error.h"
#include "platform/core/InputFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::db {

namespace {

constexpr const char *kVariable = "KORVA_SETTINGS";

// Why the file at `path` cannot be read as settings; empty when it can. A file that is not there
// is fine only when `mayBeMissing`.
QString unusable(const QString &path, bool mayBeMissing)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    // lstat does not follow a link, so ENOENT here means that nothing has this name. A link whose
    // target is gone passes this step and is refused by stat below, even when the file may be
    // missing.
    if (::lstat(name.constData(), &link) != 0)
        return mayBeMissing && errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT ? QStringLiteral("it is a link to a file that does not exist")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    if (::access(name.constData(), R_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

} // namespace

QString InstallationSettings::defaultPath()
{
    const QString named = qEnvironmentVariable(kVariable);
    if (!named.isEmpty())
        return named;
    // The executable of the process (the host), not the module's library.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).dir().filePath(QStringLiteral("korva.ini"));
}

InstallationSettings InstallationSettings::load()
{
    // A file named on purpose must be there; the one beside the program is optional.
    return load(defaultPath(), qEnvironmentVariableIsEmpty(kVariable));
}

InstallationSettings InstallationSettings::load(const QString &path, bool mayBeMissing)
{
    InstallationSettings s;
    const QString reason = unusable(path, mayBeMissing);
    // The variable's name goes into the error text only when the path is its current value.
    const QString named =
        qEnvironmentVariable(kVariable) == path ? QStringLiteral(" (%1)").arg(QLatin1String(kVariable)) : QString();
    if (!reason.isEmpty())
        throw Error(QStringLiteral("Cannot read the installation settings %1%2: %3").arg(path, named, reason));
    // unusable() lets a missing file pass only when it may be missing, so here the fields simply
    // stay empty.
    if (!QFileInfo::exists(path))
        return s;
    InputFiles::add(path);
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Error(
            QStringLiteral("Cannot read the installation settings %1%2: it is not an INI file").arg(path, named));
    ini.beginGroup(QStringLiteral("database"));
    s.server = ini.value(QStringLiteral("server")).toString();
    s.user = ini.value(QStringLiteral("user")).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    s.rolePassword = ini.value(QStringLiteral("role_password")).toString();
    return s;
}

} // namespace korva::db
