#include "host/HostOptions.h"

#include "platform/db/InstallationSettings.h"
#include "platform/db/ServerAddress.h"

#include <QFile>
#include <QSet>

namespace korva::host {

namespace {

// Filters of the headless run, each followed by its value.
const QSet<QString> kReportValueOptions{
    QStringLiteral("--report-pdf"), QStringLiteral("--inicio"),   QStringLiteral("--fim"),
    QStringLiteral("--empresa"),    QStringLiteral("--fornecedor"), QStringLiteral("--familia"),
    QStringLiteral("--grupo"),      QStringLiteral("--material"), QStringLiteral("--categoria"),
    QStringLiteral("--moeda"),      QStringLiteral("--compras"),  QStringLiteral("--agrupar"),
};

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The first line of standard input, for "--password -".
QString passwordFromInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return QString();
    QByteArray line = input.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

const char *HostOptions::usage()
{
    return "Usage: korva-host [--server ADDR] [--user U] [--password -] [--language N] [--company N]\n"
           "                  [--non-modal] [--module PATH]\n"
           "       korva-host [connection options] --report-pdf FILE [--inicio dd/mm/yyyy] [--fim dd/mm/yyyy]\n"
           "                  [--empresa N] [--fornecedor N] [--familia N] [--grupo N] [--material N]\n"
           "                  [--categoria N] [--moeda N] [--compras estoque|aplicacao|ambas]\n"
           "                  [--agrupar fornecedor|material|familia|nenhum] [--nao-suprimir]\n"
           "                  [--timeout SECONDS] [--quiet]\n"
           "       korva-host [connection options] --check\n"
           "  ADDR is sqlite:<folder>, postgresql://..., oracle:<connect string> or odbc:<dsn>; server, user\n"
           "  and password default to the installation settings (KORVA_SETTINGS).\n"
           "  The password comes from --password - (the first line of standard input), else the\n"
           "  environment variable KORVA_PASSWORD, else the installation settings, else the address.\n"
           "  --password VALUE works too, but other users of the machine see VALUE in the process list.\n"
           "  --timeout stops a report run that takes longer than SECONDS (exit status 1).\n"
           "  On a terminal a report run shows its progress on standard error; --quiet turns that off.\n"
           "  --check logs in as the module does, takes its role and has the server look at every\n"
           "  statement of the module without running it, then calls the server objects that change\n"
           "  nothing; one line each on standard output, \"<what> <name>: ok\" or the server's error\n"
           "  (a refused login: one line with its reason). Exit status 0 only when all are ok.\n"
           "  Exit status: 0 done, 1 refused or failed, 2 wrong arguments.\n";
}

std::optional<HostOptions> HostOptions::parse(const QStringList &arguments, QString &error)
{
    HostOptions options;
    bool report = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (kReportValueOptions.contains(arg)) {
            if (!hasValue) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            report = report || arg == QLatin1String("--report-pdf");
            options.reportArguments << arg << arguments.at(++i);
        } else if (arg == QLatin1String("--nao-suprimir") || arg == QLatin1String("--quiet")) {
            options.reportArguments << arg;
        } else if (arg == QLatin1String("--non-modal")) {
            options.nonModal = true;
        } else if (arg == QLatin1String("--check")) {
            options.check = true;
        } else if ((arg == QLatin1String("--language") || arg == QLatin1String("--company")) && hasValue) {
            const std::optional<int> n = wholeNumber(arguments.at(++i));
            if (!n) {
                error = QStringLiteral("%1 needs a whole number").arg(arg);
                return std::nullopt;
            }
            (arg == QLatin1String("--language") ? options.language : options.company) = *n;
        } else if (arg == QLatin1String("--server") && hasValue) {
            options.server = arguments.at(++i);
        } else if (arg == QLatin1String("--user") && hasValue) {
            options.user = arguments.at(++i);
        } else if (arg == QLatin1String("--password") && hasValue) {
            options.password = arguments.at(++i);
        } else if (arg == QLatin1String("--timeout") && hasValue) {
            const std::optional<int> n = wholeNumber(arguments.at(++i));
            if (!n || *n < 1) {
                error = QStringLiteral("--timeout needs a whole number of seconds of at least 1");
                return std::nullopt;
            }
            options.timeoutSeconds = *n;
        } else if (arg == QLatin1String("--module") && hasValue) {
            options.modulePath = arguments.at(++i);
        } else {
            error = QStringLiteral("unexpected argument \"%1\"").arg(arg);
            return std::nullopt;
        }
    }
    if (!options.reportArguments.isEmpty() && !report) {
        error = QStringLiteral("the report filters go with --report-pdf FILE");
        return std::nullopt;
    }
    if (options.timeoutSeconds > 0 && !report) {
        error = QStringLiteral("--timeout goes with --report-pdf FILE");
        return std::nullopt;
    }
    if (options.check && (report || options.nonModal)) {
        error = QStringLiteral("--check opens no window and runs no report");
        return std::nullopt;
    }
    if (report && options.nonModal) {
        error = QStringLiteral("--non-modal opens the window; --report-pdf runs without one");
        return std::nullopt;
    }
    const db::InstallationSettings settings = db::InstallationSettings::load();
    if (options.server.isEmpty())
        options.server = settings.server;
    // From here on the address holds no login: it is written to the session table and shown.
    const db::ServerAddress address = db::ServerAddress::split(options.server);
    options.server = address.address;
    if (options.password == QLatin1String("-"))
        options.password = passwordFromInput();
    for (const QString &fallback : {qEnvironmentVariable("KORVA_PASSWORD"), settings.password, address.password}) {
        if (options.password.isEmpty())
            options.password = fallback;
    }
    for (const QString &fallback : {settings.user, address.user}) {
        if (options.user.isEmpty())
            options.user = fallback;
    }
    if (options.server.isEmpty()) {
        error = QStringLiteral("no server: give --server or set it in the installation settings (%1)")
                    .arg(db::InstallationSettings::defaultPath());
        return std::nullopt;
    }
    return options;
}

} // namespace korva::host
