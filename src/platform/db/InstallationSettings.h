#pragma once

#include <QString>

namespace korva::db {

// Settings of one installation, kept outside the code because they hold secrets: the
// server alias and login that the database component falls back on, and the password of
// the database role. Read from the INI file named by KORVA_SETTINGS, else "korva.ini"
// beside the running executable. The file beside the executable may be missing (empty
// settings); one that KORVA_SETTINGS names must be there. A file that cannot be read as
// settings (a folder, a link to nothing, no permission, not INI) throws an Error naming it.
//
//   [database]
//   server=sqlite:/var/lib/korva/demo
//   user=MARIA
//   password=...
//   role_password=...
struct InstallationSettings {
    QString server;
    QString user;
    QString password;
    QString rolePassword;

    static QString defaultPath();
    static InstallationSettings load();
    static InstallationSettings load(const QString &path, bool mayBeMissing = true);
};

} // namespace korva::db
