// Peak memory and time of the spreadsheet export of a query's rows (exportar_excel2) at a
// large row count. Each case runs in a process of its own, so that its peak resident set size
// belongs to it alone:
//   korva_export_bench [--rows N]
// fills a table of N rows (default 1,000,000) of the report's kinds of columns (texts,
// integers, amounts, dates with and without a time, a null in every kind every 97th row) and
// prints a Markdown table of the cases:
//   open    the query opened and every row read and held (what the export starts from)
//   excel2  the same, then every row written to an Office Open XML workbook
// A child runs one case: korva_export_bench --case NAME --data FOLDER --out FILE

#include "forms/PrintForm5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/ModuleApplication.h"

#include "ProcessUsage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace korva;

namespace {

const char *const kFill = R"sql(
CREATE TABLE korva_mat.linha (codigo INTEGER, material TEXT, fornecedor TEXT, quantidade REAL, valor REAL,
                    data_entrada DATE, emissao DATE, serie TEXT);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)
INSERT INTO korva_mat.linha
SELECT CASE WHEN i % 97 = 0 THEN NULL ELSE i END,
       CASE WHEN i % 97 = 0 THEN NULL ELSE printf('Material %07d de aço inox', i % 50000) END,
       printf('Fornecedor %04d Ltda', i % 800),
       CASE WHEN i % 97 = 0 THEN NULL ELSE 1 + (i % 97) * 0.5 END,
       round(3 + (i * 13 % 100000) / 100.0, 2),
       CASE WHEN i % 97 = 0 THEN NULL ELSE printf('2024-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28) END,
       printf('2024-%02d-%02d %02d:%02d:00', 1 + i % 12, 1 + i % 28, i % 24, i % 60),
       printf('%05d', i % 1000)
  FROM n;
)sql";

// Says No to the export's closing question.
void answerNo()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            if (QAbstractButton *no = box->button(QMessageBox::No))
                no->click();
    });
    timer->start(50);
}

int runCase(const QString &name, const QString &folder, const QString &out)
{
    auto session = db::Session::open(QStringLiteral("sqlite:") + folder, QStringLiteral("bench"), QString());
    db::Database database(QStringLiteral("Data_Base"));
    database.setHandle(session.get());
    QElapsedTimer clock;
    clock.start();
    db::Query query;
    query.setSql(
        {"SELECT codigo, material, fornecedor, quantidade, valor, data_entrada, emissao, serie FROM korva_mat.linha"});
    query.open();
    query.last();
    const qint64 openMs = clock.elapsed();
    qint64 exportMs = 0;
    if (name == QLatin1String("excel2")) {
        ui::ModuleApplication application;
        auto *form = application.createForm<forms::TF_Print_Form5>();
        answerNo();
        clock.restart();
        form->exportar_excel2(query, out);
        exportMs = clock.elapsed();
        if (!QFileInfo::exists(out))
            return 1;
    }
    std::printf("%lld %lld %ld %lld\n", static_cast<long long>(openMs), static_cast<long long>(exportMs),
                korva::bench::ProcessUsage::now().peakKilobytes, static_cast<long long>(QFileInfo(out).size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    korva::bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    // The bench's table lives in an attached schema file, as the suite's tables do.
    db::Session::setSqliteSchemas({QStringLiteral("korva_mat")});
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Rows."), QStringLiteral("N"),
                                        QStringLiteral("1000000"));
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("One case."), QStringLiteral("NAME"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder."),
                                        QStringLiteral("FOLDER"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Output."), QStringLiteral("FILE"));
    parser.addOptions({rowsOption, caseOption, dataOption, outOption});
    parser.process(app);
    if (parser.isSet(caseOption))
        return runCase(parser.value(caseOption), parser.value(dataOption), parser.value(outOption));

    QTemporaryDir temporary;
    const QString folder = temporary.path();
    const int rows = parser.value(rowsOption).toInt();
    {
        db::Session::createSqliteFiles(folder);
        auto session = db::Session::open(QStringLiteral("sqlite:") + folder, QStringLiteral("bench"), QString());
        session->execNative(QString::fromUtf8(kFill).arg(rows));
    }
    std::printf("| case (%d rows) | open ms | export ms | peak RSS MB | file MB |\n|---|---|---|---|---|\n", rows);
    for (const QString &name : {QStringLiteral("open"), QStringLiteral("excel2")}) {
        QProcess child;
        const QString out = temporary.filePath(QStringLiteral("export.xlsx"));
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--case"), name, QStringLiteral("--data"), folder, QStringLiteral("--out"), out});
        child.waitForFinished(-1);
        long long openMs = 0, exportMs = 0, size = 0;
        long peak = 0;
        if (child.exitCode() != 0 || std::sscanf(child.readAllStandardOutput().constData(), "%lld %lld %ld %lld",
                                                 &openMs, &exportMs, &peak, &size) != 4) {
            std::printf("| %s | failed: %s |\n", qPrintable(name), child.readAllStandardError().constData());
            continue;
        }
        std::printf("| %s | %lld | %lld | %.0f | %.1f |\n", qPrintable(name), openMs, exportMs, peak / 1024.0,
                    size / 1048576.0);
    }
    return 0;
}
