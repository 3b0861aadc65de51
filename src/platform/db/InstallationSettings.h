#pragma once

#include <QString>

namespace korva::db {

// Settings of one installation, kept outside the code because they hold secrets: the
// server alias and login that the database component falls back on, and the password of
// the database role. Read from the INI file named by KORVA_SETTINGS, else "korva.ini"
// beside the running executable; a missing file gives empty settings.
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
    static InstallationSettings load(const QString &path);
};

} // namespace korva::db
