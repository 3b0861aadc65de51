#include "platform/db/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace korva::db {

QString InstallationSettings::defaultPath()
{
    const QString named = qEnvironmentVariable("KORVA_SETTINGS");
    if (!named.isEmpty())
        return named;
    // The executable of the process (the host), not the module's library.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).dir().filePath(QStringLiteral("korva.ini"));
}

InstallationSettings InstallationSettings::load() { return load(defaultPath()); }

InstallationSettings InstallationSettings::load(const QString &path)
{
    InstallationSettings s;
    if (!QFileInfo::exists(path))
        return s;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    s.server = ini.value(QStringLiteral("server")).toString();
    s.user = ini.value(QStringLiteral("user")).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    s.rolePassword = ini.value(QStringLiteral("role_password")).toString();
    return s;
}

} // namespace korva::db
