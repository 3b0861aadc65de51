// korva-standin: creates the stand-in suite database at a server address, or counts its rows.
#include "platform/core/Error.h"
#include "platform/db/InstallationSettings.h"
#include "platform/db/Session.h"
#include "server/StandIn.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <QUrl>
#include <optional>

namespace {

using namespace korva;

// Exit code for arguments that parse refuses; a failure while running gives 1 and success 0, so a
// calling script can tell a bad command line from a database error.
constexpr int kUsageError = 2;

const char kUsage[] =
    "Usage: korva-standin create ADDR [--empty | --demo | --rows N] [--user U] [--password P]\n"
    "       korva-standin count ADDR [--user U] [--password P]\n"
    "       korva-standin --help\n"
    "  ADDR  sqlite:<folder> (one <schema>.db file per schema) or postgresql://[user[:password]@][host][:port]/db\n"
    "  create      makes the stand-in and prints the row count of each table\n"
    "  count       prints the row count of each table of an existing stand-in\n"
    "  --empty     schemas, tables and server objects only\n"
    "  --demo      plus the demo data (the default)\n"
    "  --rows N    plus generated data with N item rows\n"
    "  --user U, --password P  PostgreSQL login (else the address's own)\n";

// What parse has made of the command line. The initial values are the defaults: with no content
// option, create makes the demo content. The field rows is set only by --rows and stays 0
// otherwise.
struct Options {
    bool create = true;
    QString address;
    QString user;
    QString password;
    standin::Content content = standin::Content::Demo;
    qint64 rows = 0;
};

// nullopt with a message on `err` when the arguments do not make sense.
std::optional<Options> parse(const QStringList &args, QTextStream &err)
{
    // Size 3 means program name, command and address, the least both commands need. The size test
    // comes first, so at(1) is never read from a shorter list.
    if (args.size() < 3 || (args.at(1) != QLatin1String("create") && args.at(1) != QLatin1String("count"))) {
        err << kUsage;
        return std::nullopt;
    }
    Options options;
    options.create = args.at(1) == QLatin1String("create");
    options.address = args.at(2);
    int contentOptions = 0;
    for (int i = 3; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // An option that needs a value but stands last fails its own branch and ends in the final
        // else: "create ADDR --rows" reports --rows as an unexpected argument.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--empty")) {
            options.content = standin::Content::Empty;
            ++contentOptions;
        } else if (arg == QLatin1String("--demo")) {
            options.content = standin::Content::Demo;
            ++contentOptions;
        } else if (arg == QLatin1String("--rows") && hasValue) {
            bool ok = false;
            // The pre-increment consumes the value, so the loop does not look at it again as an
            // option. Text that is no number, or too large for 64 bits, clears ok; "0" parses but
            // falls to the lower bound.
            options.rows = args.at(++i).toLongLong(&ok);
            if (!ok || options.rows < 1) {
                err << "korva-standin: --rows needs a whole number of at least 1\n";
                return std::nullopt;
            }
            options.content = standin::Content::Scale;
            ++contentOptions;
        } else if (arg == QLatin1String("--user") && hasValue) {
            options.user = args.at(++i);
        } else if (arg == QLatin1String("--password") && hasValue) {
            options.password = args.at(++i);
        } else {
            err << "korva-standin: unexpected argument \"" << arg << "\"\n" << kUsage;
            return std::nullopt;
        }
    }
    // The counter counts occurrences, not kinds, so "--demo --demo" is refused just like "--demo
    // --empty".
    if (contentOptions > 1) {
        err << "korva-standin: give only one of --empty, --demo and --rows\n";
        return std::nullopt;
    }
    // Checked after the loop through the counter, because content alone cannot tell an explicit
    // --demo from the default.
    if (contentOptions > 0 && !options.create) {
        err << "korva-standin: count takes no --empty, --demo or --rows\n";
        return std::nullopt;
    }
    return options;
}

// The address as it may be shown: without a password.
QString shownAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("sqlite:")))
        return address;
    // Only a PostgreSQL address can carry a login; a sqlite address is a folder and is returned
    // above as it stands.
    return QUrl(address).toString(QUrl::RemovePassword);
}

int run(const Options &options, QTextStream &out)
{
    standin::install();
    QString user = options.user;
    if (options.address.startsWith(QLatin1String("sqlite:"))) {
        // Drops the 7 characters of "sqlite:", so "sqlite:/tmp/suite" gives the folder
        // "/tmp/suite".
        const QString folder = options.address.mid(7);
        // Only create makes the schema files; count uses those that are there.
        if (options.create)
            db::Session::createSqliteFiles(folder);
        // A user given with --user is kept. For PostgreSQL the user may stay empty here, as the
        // address can hold its own.
        if (user.isEmpty())
            user = QStringLiteral("ADMIN");
    }
    // One session serves both the creation and the counting. With count, the block below is
    // skipped and the tables are only read.
    auto admin = db::Session::open(options.address, user, options.password, QStringLiteral("standin"));
    if (options.create) {
        const standin::CreateSummary summary = standin::create(*admin, options.content, options.rows);
        out << "Created the stand-in suite database at " << shownAddress(options.address) << "\n";
        // A missing role password does not stop the creation. It is reported here, because
        // otherwise it would first show when a module tries to enable the role.
        if (!summary.rolePasswordSet)
            out << "No role password in the installation settings (role_password in "
                << db::InstallationSettings::defaultPath() << "): korva.papel is empty, so enabling the role "
                << standin::kModuleRole << " fails.\n";
    }
    // A negative width aligns left: the table name fills 40 columns and the count is right-aligned
    // in 10. Longer values are not cut, they only push the line wider.
    for (const standin::TableCount &count : standin::tableCounts(*admin))
        out << QStringLiteral("%1 %2\n").arg(count.table, -40).arg(count.rows, 10);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before QCoreApplication::arguments() is called below, which reads the list from
    // it.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // value(1) gives an empty string when there is no argument, where at(1) would be out of range.
    // Help that was asked for goes to stdout with code 0; the usage after a mistake goes to
    // stderr.
    if (QCoreApplication::arguments().value(1) == QLatin1String("--help")) {
        out << kUsage;
        return 0;
    }
    const std::optional<Options> options = parse(QCoreApplication::arguments(), err);
    if (!options)
        return kUsageError;
    // Handlers are tried in order, so korva::Error stands first and prints its own message text;
    // what() serves the other standard exceptions. Both then reach the return of 1.
    try {
        return run(*options, out);
    } catch (const korva::Error &e) {
        err << "korva-standin: " << e.message() << "\n";
    } catch (const std::exception &e) {
        err << "korva-standin: " << e.what() << "\n";
    }
    return 1;
}
