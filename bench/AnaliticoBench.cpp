// Whole-run figures of the goods-received report on the stand-in's scale data: the supplier
// layout to a PDF file through the report window's run, beside the time the database
// alone takes to return the same rows.
//
//   korva_analitico_bench --server ADDR [--user U --password P] --case CASE [--out FILE] [--after MS]
//
// The stand-in at ADDR is created once by `korva-standin create ADDR --rows N`. Cases, one per
// process so that the peak resident set size is the case's own:
//   db        the ordered report query opened and every row read
//   first     the query opened and page 1 of the supplier layout laid out for the screen
//   pdf       the whole report to FILE, accounts remembered per note, the rows behind the
//             page released (the run's default for a PDF file or a printer)
//   pdf-held  the same, every row held as the screen holds them
//   pdf-in-turn the same as pdf, each page deflated and written on the thread that lays out
//   pdf-read-here the same as pdf, the rows read on the thread that lays out
//   pdf-notes the same, one note per account query
//   pdf-rows  the same, one account query per row
//   xlsx      the whole report as a workbook to FILE (its groups, totals as formulas)
//   csv       the item rows as CSV to FILE
//   last      the preview: page 1 shown, then the last page asked for, as its button does
//   cancel    the same, with Esc pressed --after MS milliseconds from the start, while the query
//             opens or pages are laid out: prints how long the run took to stop after the key,
//             and the page it reached (0: the query's open was stopped)
// Prints one line: case, rows, seconds, CPU seconds of this process (the server's own are not
// in it), peak MB, account queries issued, and the bytes the report query holds at the end.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/CancellableWait.h"
#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoRun.h"
#include "report/AnaliticoSql.h"
#include "server/StandIn.h"

#include "ProcessUsage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    korva::bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{"server", "stand-in address", "ADDR"},
         {"user", "login", "U", "ADMIN"},
         {"password", "password", "P"},
         {"case",
          "db, first, pdf, pdf-held, pdf-in-turn, pdf-read-here, pdf-notes, pdf-rows, xlsx, csv, last or cancel",
          "CASE"},
         {"out", "output file", "FILE", "/tmp/korva-analitico-bench.pdf"},
         {"after", "cancel after", "MS", "2000"}});
    parser.process(app);
    korva::standin::install();
    auto session = korva::db::Session::open(parser.value("server"), parser.value("user"), parser.value("password"));
    korva::db::Database database(QStringLiteral("Data_Base"));
    database.setHandle(session.get());
    session->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    korva::report::AnaliticoRun run;
    korva::report::ReportFilters filtros;
    filtros.inicio = QDate(2000, 1, 1);
    filtros.fim = QDate(2099, 12, 31);
    filtros.quebra = korva::report::AnaliticoLayouts::Fornecedor;
    const auto mensagens = [](const QString &text, korva::ui::MessageIcon) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };

    const QString which = parser.value("case");
    QElapsedTimer timer;
    timer.start();
    double cpuStart = korva::bench::ProcessUsage::now().cpuSeconds;
    qsizetype rows = 0;
    size_t heldBytes = 0; // by the report query at the end: every row, or those a forward-only run kept
    if (which == QLatin1String("db")) {
        korva::db::Query q;
        q.setSql(korva::report::sql::relatorio() << korva::report::sql::ordenacao(0));
        q.paramByName("codigo_empresa").setFloat(0);
        q.paramByName("dt_inicial").setDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        q.paramByName("dt_final").setDate(QDateTime(QDate(2099, 12, 31), QTime(0, 0)));
        for (const char *code :
             {"codigo_fornecedor", "material", "familia", "grupo", "sequencial_categoria_entrada", "codigo_indice"})
            q.paramByName(code).setFloat(0);
        q.paramByName("aplicacao_direta").setInteger(2);
        q.open();
        for (q.first(); !q.eof(); q.next())
            q.field(0).value();
        rows = q.recordCount();
        heldBytes = q.memoryUsage();
    } else if (which == QLatin1String("first")) {
        // The run up to its output, then the first page as the preview lays it out.
        korva::reporting::Report &layout = run.layouts().ppRel_Fornecedor();
        if (!run.executar(filtros, korva::report::Destination::Screen, mensagens, {},
                          [](korva::reporting::Report &) {}))
            return 1;
        timer.restart();
        cpuStart = korva::bench::ProcessUsage::now().cpuSeconds;
        run.Q_Relatorio().close();
        run.Q_Relatorio().open();
        const double opened = double(timer.nsecsElapsed()) / 1e9;
        korva::reporting::Document doc(layout);
        doc.page(0);
        const double firstPage = double(timer.nsecsElapsed()) / 1e9 - opened;
        // Counting reads every row: after the first page's time is taken.
        rows = run.Q_Relatorio().recordCount();
        heldBytes = run.Q_Relatorio().memoryUsage();
        std::printf("query opened in %.3f s; page 1 after it in %.3f s\n", opened, firstPage);
    } else if (which == QLatin1String("last") || which == QLatin1String("cancel")) {
        korva::reporting::ReportViewer viewer;
        viewer.resize(900, 700);
        viewer.show();
        // The cancel is due `after` ms from the start; the viewer sees it when it next lets
        // events through, so the delay counts from when it was due, as for a key pressed then.
        const int after = parser.value("after").toInt();
        const bool cancel = which == QLatin1String("cancel");
        QElapsedTimer armed;
        armed.start();
        // Esc reaches the report window's wait while the query opens; the preview's Esc
        // closes it, which stops its layout.
        run.espera = korva::ui::cancellableWait;
        if (cancel)
            QTimer::singleShot(after, Qt::PreciseTimer, &viewer, [&] {
                if (viewer.isGenerating())
                    viewer.cancelGeneration();
                else {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(&viewer, &esc);
                }
            });
        const auto tela = [&](korva::reporting::Report &report) {
            viewer.setReport(&report);
            viewer.generate();
            viewer.lastPage();
        };
        bool shown = false;
        try {
            shown = run.executar(filtros, korva::report::Destination::Screen, mensagens, {}, tela);
        } catch (const korva::Abort &) {
        }
        if (!shown && !cancel)
            return 1;
        if (cancel)
            std::printf("stopped %.3f s after the cancel was due, on page %d\n",
                        double(armed.nsecsElapsed()) / 1e9 - after / 1000.0, viewer.currentPage());
        else
            std::printf("last page %d shown (%s)\n", viewer.currentPage(), qPrintable(viewer.statusText()));
        rows = run.Q_Relatorio().heldRowCount(); // every row after the last page, those read after a cancel
        heldBytes = run.Q_Relatorio().memoryUsage();
    } else {
        run.lembrarContas = which != QLatin1String("pdf-rows");
        run.releaseRowsBehind = which != QLatin1String("pdf-held");
        run.pdfWriting = which == QLatin1String("pdf-in-turn") ? korva::reporting::PdfWriting::InTurn
                                                               : korva::reporting::PdfWriting::Alongside;
        run.readAhead = which != QLatin1String("pdf-read-here");
        if (which == QLatin1String("pdf-notes"))
            run.notasPorConsulta = 1;
        const korva::report::Destination destination =
            which == QLatin1String("xlsx")  ? korva::report::Destination::XlsxFile
            : which == QLatin1String("csv") ? korva::report::Destination::CsvFile
                                            : korva::report::Destination::PdfFile;
        if (!run.executar(filtros, destination, mensagens, parser.value("out")))
            return 1;
        rows = run.Q_Relatorio().recordCount();
        heldBytes = run.Q_Relatorio().memoryUsage();
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const korva::bench::ProcessUsage usage = korva::bench::ProcessUsage::now();
    std::printf("%s\t%lld rows\t%.2f s\t%.2f s CPU\t%.0f MB\t%d account queries\t%.1f MB held by the report query\n",
                qPrintable(which), qlonglong(rows), elapsed, usage.cpuSeconds - cpuStart, usage.peakMegabytes(),
                run.consultasContas(), double(heldBytes) / 1048576.0);
    return 0;
}
