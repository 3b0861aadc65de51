#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korva::host {

// The command line of korva-host. Server, user and password fall back on the installation
// settings; the password also comes from standard input ("--password -") or KORVA_PASSWORD,
// and a login in the address is taken out of it. The report options go, untouched, to the
// module's headless run.
struct HostOptions {
    QString server; // without the login it may have carried
    QString user;
    QString password;
    int language = 1;
    int company = 1;
    bool nonModal = false;
    bool check = false;          // --check: the module's check of the server, no window
    int timeoutSeconds = 0;      // the report run's limit; 0: none
    QString modulePath;          // empty: found beside the program
    QStringList reportArguments; // "--report-pdf FILE" and the filters; empty for the window

    static const char *usage();
    // nullopt with the reason in `error` when the arguments make no sense. `arguments` holds
    // the options only (no program name).
    static std::optional<HostOptions> parse(const QStringList &arguments, QString &error);
};

} // namespace korva::host
