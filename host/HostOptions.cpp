/*
 * Turns the arguments of a korva-host run into one HostOptions, or into a reason for refusing
 * them. HostOptions::parse first reads and cross-checks the options without touching anything
 * else, then loads the installation settings and settles server, user and password, in that order,
 * because both logins may come out of the server address. The report options are only collected
 * for the module; their values are not examined here. Errors travel back through the `error`
 * reference together with an empty optional.
 */
#include "host/HostOptions.h"

#include "platform/core/CommandOptions.h"
#include "platform/db/InstallationSettings.h"
#include "platform/db/ServerAddress.h"

#include <QFile>
#include <algorithm>

namespace korva::host {

namespace {

// The host's own options are listed apart from the report's: both groups are accepted on the
// command line, but only the report group is copied into reportArguments. Moving an option between
// the groups changes who receives it.
const QStringList kHostValued = {"--server",  "--user",    "--password", "--language",
                                 "--company", "--timeout", "--module"};
const QStringList kHostFlags = {"--non-modal", "--check", "--help"};
// Options of the headless run, passed on to the module as they are.
const QStringList kReportValued = {"--report-pdf", "--report-csv", "--report-xlsx", "--inicio",
                                   "--fim",        "--empresa",    "--fornecedor",  "--familia",
                                   "--grupo",      "--material",   "--categoria",   "--moeda",
                                   "--compras",    "--agrupar",    "--separar-por", "--periodo"};
const QStringList kReportFlags = {"--nao-suprimir", "--quiet"};
// Each of these is also in kReportValued. Giving at least one is what makes a run a report run.
const QStringList kOutputs = {"--report-pdf", "--report-csv", "--report-xlsx"};

// The first line of standard input, for "--password -".
QString passwordFromInput()
{
    // Opened on the existing stdin handle, which QFile leaves open when `input` goes out of scope.
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return QString();
    QByteArray line = input.readLine();
    // Takes off both kinds of line ending, so "abc\r\n" gives "abc"; spaces are kept as part of
    // the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// One candidate for the user name; `place` serves only to word the error message.
struct Source {
    QString place;
    QString value;
};

// The user the run names, first place first; two places that name different users are refused.
std::optional<Source> namedUser(const QList<Source> &places, QString &error)
{
    // Stays unset until a place names someone, so a later place is compared with the first name
    // found and not with its neighbour.
    std::optional<Source> chosen;
    for (const Source &source : places) {
        // An empty value means that the place names nobody, so it can neither win nor conflict.
        if (source.value.isEmpty())
            continue;
        if (!chosen) {
            // Case is ignored: --user ana with KORVA_USER=ANA passes and keeps "ana", while --user
            // ana with KORVA_USER=rui is refused.
            chosen = source;
        } else if (source.value.compare(chosen->value, Qt::CaseInsensitive) != 0) {
            error = QStringLiteral("the user is \"%1\" in %2 but \"%3\" in %4: give it in one place")
                        .arg(chosen->value, chosen->place, source.value, source.place);
            return std::nullopt;
        }
    }
    // Nobody named is no error: an empty Source comes back, so that nullopt is left to mean a
    // conflict and the caller can turn to the settings.
    if (!chosen)
        chosen = Source{};
    return chosen;
}

} // namespace

// One string literal joined from the pieces, so the caller has nothing to free. The text repeats
// the option lists above and the order of precedence in parse(), and has to change along with
// them.
const char *HostOptions::usage()
{
    return "Usage: korva-host [--server ADDR] [--user U] [--password -] [--language N] [--company N]\n"
           "                  [--non-modal] [--module PATH]\n"
           "       korva-host [connection options] --report-pdf FILE|- | --report-csv FILE|- | --report-xlsx FILE\n"
           "                  [--inicio dd/mm/yyyy] [--fim dd/mm/yyyy] | [--periodo PERIOD]\n"
           "                  [--empresa N] [--fornecedor N] [--familia N] [--grupo N] [--material N]\n"
           "                  [--categoria N] [--moeda N] [--compras estoque|aplicacao|ambas]\n"
           "                  [--agrupar fornecedor|material|familia|nenhum] [--nao-suprimir]\n"
           "                  [--timeout SECONDS] [--quiet]\n"
           "       korva-host [connection options] --report-pdf FOLDER | --report-xlsx FOLDER\n"
           "                  --separar-por fornecedor|material|familia [the report options above]\n"
           "       korva-host [connection options] --check\n"
           "       korva-host --help\n"
           "  ADDR is sqlite:<folder>, postgresql://..., oracle:<connect string> or odbc:<dsn>; it defaults to\n"
           "  the installation settings (KORVA_SETTINGS, else korva.ini beside the program).\n"
           "  The user comes from, first to last: --user, the address of --server (postgresql://USER@...),\n"
           "  the environment variable KORVA_USER, the installation settings (their user, else the login in\n"
           "  their address). A user given differently in two of the first three places is refused.\n"
           "  The password comes from, first to last: --password - (the first line of standard input),\n"
           "  the address of --server, the environment variable KORVA_PASSWORD, the installation settings\n"
           "  (only for the settings' own user). --password VALUE works too, but other users of the machine see\n"
           "  VALUE in the process list.\n"
           "  --report-csv writes the layout's item rows as CSV (RFC 4180, UTF-8, no totals) instead of the PDF;\n"
           "  --report-xlsx the report as a workbook, with its groups as outline levels and its totals.\n"
           "  --periodo instead of --inicio and --fim, counted from the day the run starts: hoje, ontem,\n"
           "  semana-anterior (Monday to Sunday), mes-atual and ano-atual (to today), mes-anterior,\n"
           "  ano-anterior, ultimos-N-dias (today the last).\n"
           "  --separar-por writes one whole report per supplier, material or family of that layout into\n"
           "  FOLDER, \"<code> - <name>.pdf\" (.xlsx), from one query, and tells each file on standard output\n"
           "  once it is in place: code, name, pages (a workbook's item rows) and path, tab-separated; a\n"
           "  failure or a signal keeps the files already told.\n"
           "  FILE - is standard output. FILE is replaced only when complete; a\n"
           "  link to it is followed, except a link made by another user in a folder open to everyone\n"
           "  (such as /tmp), and /dev/stdout or /proc/self/fd/N are refused (give -).\n"
           "  --timeout SECONDS (a whole number) bounds the whole run: connecting, every statement and\n"
           "  the report; past it the run stops with exit status 1.\n"
           "  On a terminal a report run shows its progress on standard error; --quiet turns that off.\n"
           "  --check logs in as the module does, takes its role and has the server look at every\n"
           "  statement of the module without running it, then calls the server objects that change\n"
           "  nothing; one line each on standard output, \"<what> <name>: ok\" or the server's error\n"
           "  (a refused login: one line with its reason). Exit status 0 only when all are ok.\n"
           "  An option given twice with different values is refused.\n"
           "  Exit status: 0 done, 1 refused or failed, 2 wrong arguments, 130/143 stopped by SIGINT/SIGTERM.\n";
}

std::optional<HostOptions> HostOptions::parse(const QStringList &arguments, QString &error)
{
    const std::optional<CommandOptions> given =
        CommandOptions::read(arguments, kHostValued + kReportValued, kHostFlags + kReportFlags, error);
    if (!given)
        return std::nullopt;
    HostOptions options;
    // Help wins over the checks below and returns before the settings are loaded, so it works
    // without a configured server.
    options.help = given->contains(QStringLiteral("--help"));
    if (options.help)
        return options;
    options.nonModal = given->contains(QStringLiteral("--non-modal"));
    options.check = given->contains(QStringLiteral("--check"));
    // Holds the report options and no host option; --timeout, for one, is kept out and travels in
    // timeoutSeconds.
    options.reportArguments = given->arguments(kReportValued + kReportFlags);
    options.modulePath = given->value(QStringLiteral("--module"));
    // Each option is paired with the field it fills; an option not given leaves the field's
    // default of 1.
    for (const auto &[option, target] : {std::pair{QStringLiteral("--language"), &options.language},
                                         std::pair{QStringLiteral("--company"), &options.company}}) {
        if (!given->contains(option))
            continue;
        const std::optional<qint32> n = CommandOptions::wholeNumber(given->value(option));
        if (!n) {
            error = QStringLiteral("%1 needs a whole number").arg(option);
            return std::nullopt;
        }
        *target = *n;
    }
    if (given->contains(QStringLiteral("--timeout"))) {
        const std::optional<qint32> n = CommandOptions::wholeNumber(given->value(QStringLiteral("--timeout")));
        // Zero is refused because timeoutSeconds uses 0 for no limit.
        if (!n || *n < 1) {
            error = QStringLiteral("--timeout takes a whole number of seconds from 1 to 2147483647");
            return std::nullopt;
        }
        options.timeoutSeconds = *n;
    }

    const bool report =
        std::any_of(kOutputs.begin(), kOutputs.end(), [&](const QString &o) { return given->contains(o); });
    // A filter or --quiet alone would make reportArguments non-empty, and windowless() would then
    // take the run for one without a window.
    if (!options.reportArguments.isEmpty() && !report) {
        error = QStringLiteral("the report filters go with --report-pdf FILE");
        return std::nullopt;
    }
    // Needs its own test, since --timeout is not among the report arguments checked above.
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

    // Loaded only after the arguments have passed, so a wrong option is reported even where the
    // settings cannot be read. A failure to read them leaves parse() as an exception, not through
    // `error`.
    const db::InstallationSettings settings = db::InstallationSettings::load();
    // An address given here is a place of its own; one from the settings is part of them.
    const bool serverGiven = given->contains(QStringLiteral("--server"));
    const db::ServerAddress address =
        db::ServerAddress::split(given->value(QStringLiteral("--server"), settings.server));
    // From here on the address holds no login: it is written to the session table and shown.
    options.server = address.address;
    if (options.server.isEmpty()) {
        error = QStringLiteral("no server: give --server or set it in the installation settings (%1)")
                    .arg(db::InstallationSettings::defaultPath());
        return std::nullopt;
    }
    // The same split address is filed under one origin and the other stays empty. With --server
    // given, the settings' address is never split, so a login inside it plays no part.
    const db::ServerAddress onCommandLine = serverGiven ? address : db::ServerAddress{};
    const db::ServerAddress inSettings = serverGiven ? db::ServerAddress{} : address;

    // The settings are left out of this list on purpose of precedence: a user named here may
    // differ from theirs without being refused.
    const std::optional<Source> user = namedUser({{QStringLiteral("--user"), given->value(QStringLiteral("--user"))},
                                                  {QStringLiteral("the server address"), onCommandLine.user},
                                                  {QStringLiteral("KORVA_USER"), qEnvironmentVariable("KORVA_USER")}},
                                                 error);
    if (!user)
        return std::nullopt;
    // The settings' separate user goes before the login in their address; the password below
    // follows the same order.
    const QString settingsUser = settings.user.isEmpty() ? inSettings.user : settings.user;
    options.user = user->value.isEmpty() ? settingsUser : user->value;
    options.password = given->value(QStringLiteral("--password"));
    // Standard input is read only for a lone "-". An empty first line leaves the password empty,
    // and the fallbacks below then apply.
    if (options.password == QLatin1String("-"))
        options.password = passwordFromInput();
    // The settings' password is their user's: another user's login never gets it.
    const QString settingsPassword = settings.password.isEmpty() ? inSettings.password : settings.password;
    // With ana in the settings, --user ANA may use their password and --user rui may not. Two
    // empty names also match, so a settings password without a user serves a run that names none.
    const bool forSettingsUser = options.user.compare(settingsUser, Qt::CaseInsensitive) == 0;
    // The first non-empty password wins. For another user the settings' entry becomes an empty
    // string, which leaves the password as it was.
    for (const QString &fallback : {onCommandLine.password, qEnvironmentVariable("KORVA_PASSWORD"),
                                    forSettingsUser ? settingsPassword : QString()}) {
        if (options.password.isEmpty())
            options.password = fallback;
    }
    return options;
}

} // namespace korva::host
