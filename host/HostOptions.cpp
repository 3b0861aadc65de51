#include "host/HostOptions.h"

#include "platform/db/InstallationSettings.h"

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

} // namespace

const char *HostOptions::usage()
{
    return "Usage: korva-host [--server ADDR] [--user U] [--password P] [--language N] [--company N]\n"
           "                  [--non-modal] [--module PATH]\n"
           "       korva-host [connection options] --report-pdf FILE [--inicio dd/mm/yyyy] [--fim dd/mm/yyyy]\n"
           "                  [--empresa N] [--fornecedor N] [--familia N] [--grupo N] [--material N]\n"
           "                  [--categoria N] [--moeda N] [--compras estoque|aplicacao|ambas]\n"
           "                  [--agrupar fornecedor|material|familia|nenhum] [--nao-suprimir]\n"
           "  ADDR is sqlite:<folder>, postgresql://..., oracle:<connect string> or odbc:<dsn>; server, user\n"
           "  and password default to the installation settings (KORVA_SETTINGS).\n";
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
        } else if (arg == QLatin1String("--nao-suprimir")) {
            options.reportArguments << arg;
        } else if (arg == QLatin1String("--non-modal")) {
            options.nonModal = true;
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
    if (report && options.nonModal) {
        error = QStringLiteral("--non-modal opens the window; --report-pdf runs without one");
        return std::nullopt;
    }
    const db::InstallationSettings settings = db::InstallationSettings::load();
    if (options.server.isEmpty())
        options.server = settings.server;
    if (options.user.isEmpty())
        options.user = settings.user;
    if (options.password.isEmpty())
        options.password = settings.password;
    if (options.server.isEmpty()) {
        error = QStringLiteral("no server: give --server or set it in the installation settings (%1)")
                    .arg(db::InstallationSettings::defaultPath());
        return std::nullopt;
    }
    return options;
}

} // namespace korva::host
