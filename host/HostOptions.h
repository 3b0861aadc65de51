#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korva::host {

// The command line of korva-host. User and password come from, first to last: the options,
// the address of --server, the environment (KORVA_USER, KORVA_PASSWORD), the installation
// settings (with the login of their own address); a user named differently by two of the first
// three is refused, and the settings' password goes only with the settings' user. A login in the address is taken out of it. The report
// options go, untouched, to the module's headless run.
struct HostOptions {
    QString server; // without the login it may have carried
    QString user;
    QString password;
    int language = 1;
    int company = 1;
    bool nonModal = false;
    bool check = false;          // --check: the module's check of the server, no window
    bool help = false;           // --help: the usage on standard output
    int timeoutSeconds = 0;      // the whole run's limit; 0: none
    QString modulePath;          // empty: found beside the program
    QStringList reportArguments; // "--report-pdf FILE" and the filters; empty for the window

    // Whether the run shows no window (a report to a file, the check).
    bool windowless() const { return check || !reportArguments.isEmpty(); }

    static const char *usage();
    // nullopt with the reason in `error` when the arguments make no sense. `arguments` holds
    // the options only (no program name). Throws an Error when the installation settings
    // cannot be read.
    static std::optional<HostOptions> parse(const QStringList &arguments, QString &error);
};

} // namespace korva::host
