/*
 * Runs the goods-received report without its window. The arguments become a Request of filters,
 * destination and file; the company and the codes are then checked against the database, and an
 * AnaliticoRun writes the output. Option errors travel as BadOption up to the request step, which
 * prints them, while refusals of the run itself are collected in a list and printed at the end.
 * The outcome is an exit status: 0 for success, 2 for options that cannot be read, 1 for a refusal
 * or failure, and 128 plus the signal number after an interruption.
 */
#include "report/ReportCommandLine.h"

#include "platform/core/CommandOptions.h"
#include "platform/core/Error.h"
#include "platform/core/Interrupted.h"
#include "platform/core/InterruptionScope.h"
#include "platform/core/ProgramMessage.h"
#include "platform/core/TerminalLine.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "report/AnaliticoRun.h"
#include "report/AnaliticoSql.h"
#include "report/CodeChecker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <tuple>
#include <unistd.h>

namespace korva::report {

namespace {

void erro(const QString &text) { korva::printProgramMessage(text); }

// Thrown when an option cannot be read; the text says which.
struct BadOption {
    QString text;
};

// The options of the run, as ReportCommandLine::opcoes names them.
const QStringList comValor = {"--report-pdf", "--report-csv", "--report-xlsx", "--inicio",   "--fim",       "--empresa",
                              "--fornecedor", "--familia",    "--grupo",       "--material", "--categoria", "--moeda",
                              "--compras",    "--agrupar",    "--separar-por", "--periodo"};
// The outputs, one of which a run writes.
const QStringList saidas = {"--report-pdf", "--report-csv", "--report-xlsx"};
// These options take no value; their presence alone counts.
const QStringList sozinhas = {"--nao-suprimir", "--quiet"};

// Reads the arguments and makes sure one output is named, so that callers can take elements 0 and
// 1 of the output list without testing its size. Inside, the local `erro` hides the function of
// that name: problems are thrown here and printed by the caller.
korva::CommandOptions lerOpcoes(const QStringList &arguments)
{
    QString erro;
    std::optional<korva::CommandOptions> opcoes = korva::CommandOptions::read(arguments, comValor, sozinhas, erro);
    if (!opcoes)
        throw BadOption{erro};
    // Option and value alternate in this list, so one output gives two entries. A second output
    // would put its name at index 2, which the message below quotes.
    const QStringList dadas = opcoes->arguments(saidas);
    if (dadas.isEmpty())
        throw BadOption{QStringLiteral("--report-pdf FILE, --report-csv FILE or --report-xlsx FILE is required")};
    if (dadas.size() > 2)
        throw BadOption{QStringLiteral("%1 and %2: give one of them").arg(dadas.at(0), dadas.at(2))};
    if (dadas.at(1).isEmpty())
        throw BadOption{QStringLiteral("%1 needs a file name").arg(dadas.at(0))};
    return *std::move(opcoes);
}

// Turns a word into its position in `words`, which is the number the filters store, so the order
// of the words at the call matters. With estoque|aplicacao|ambas, "aplicacao" gives 1; a missing
// option gives `absent` without looking at the words.
int escolha(const korva::CommandOptions &opcoes, const QString &option, const QStringList &words, int absent)
{
    if (!opcoes.contains(option))
        return absent;
    const int index = int(words.indexOf(opcoes.value(option)));
    if (index < 0)
        throw BadOption{QStringLiteral("%1 takes one of: %2").arg(option, words.join(QLatin1Char('|')))};
    return index;
}

// A missing date means today, so leaving out both ends reports on the current day, and giving just
// the start runs from there up to today. A day that does not exist, such as 31/02, fails the
// validity test and is refused.
QDate data(const korva::CommandOptions &opcoes, const QString &option)
{
    if (!opcoes.contains(option))
        return QDate::currentDate();
    const QDate date = QDate::fromString(opcoes.value(option), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw BadOption{QStringLiteral("%1 takes a date dd/mm/yyyy").arg(option)};
    return date;
}

// A code: decimal digits only, within the 32-bit codes the window takes; 0 (all) when absent.
// "nan", "1.5" or "4e-320" would otherwise read as a number and filter by something else.
qint32 codigo(const korva::CommandOptions &opcoes, const QString &option)
{
    // The default "0" goes through the same parser as a typed value, so an absent option and an
    // explicit 0 end up alike.
    const std::optional<qint32> value = korva::CommandOptions::wholeNumber(opcoes.value(option, QStringLiteral("0")));
    if (!value)
        throw BadOption{QStringLiteral("%1 takes a whole number from 0 to %2 (0 for all)")
                            .arg(option)
                            .arg(std::numeric_limits<qint32>::max())};
    return *value;
}

// A field of a line of standard output: tabs and line breaks a name may hold become spaces.
QString campoDaLinha(QString texto)
{
    // `texto` is a copy, so the caller's string keeps its characters. The test takes the whole
    // control category, which includes tab, line feed and carriage return: one of these left in a
    // name would shift the columns or split the line for whoever parses it.
    for (QChar &c : texto)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return texto;
}

// One tab-separated line in the fixed order code, name, page count, path. Programs reading
// standard output depend on that order.
QString linhaDoArquivo(const FilesPerGroup::File &arquivo)
{
    return QStringList{campoDaLinha(arquivo.codigo), campoDaLinha(arquivo.nome), QString::number(arquivo.paginas),
                       campoDaLinha(arquivo.caminho)}
        .join(u'\t');
}

// Writes the file the request names; false with the refusal in `recusas`. On a terminal, unless
// asked to be quiet, one line of standard error tells how far it has come; it ends before any
// message that follows.
bool gerar(const ReportCommandLine::Request &p, QStringList &recusas)
{
    // The callbacks set below capture local variables by reference, so this run must do its work
    // before the function returns.
    AnaliticoRun run;
    // A signal stops the query while the server computes it, not only between pages.
    run.espera = korva::InterruptionScope::wait;
    korva::TerminalLine linha(STDERR_FILENO);
    QElapsedTimer decorrido;
    decorrido.start();
    // When standard error is not a terminal the callbacks stay unset, and a log file gets no
    // progress lines. Standard output is left alone because it may carry the report or the list of
    // files.
    if (!p.quiet && linha.active()) {
        const auto segundos = [&decorrido] { return double(decorrido.elapsed()) / 1000.0; };
        run.pdfProgress = [&](const korva::reporting::PdfProgress &progresso) {
            linha.show(QStringLiteral("%1: %2 rows read, %3 pages written, %4 s")
                           .arg(QCoreApplication::applicationName())
                           .arg(progresso.rowsRead)
                           .arg(progresso.pagesWritten)
                           .arg(segundos(), 0, 'f', 1));
        };
        // Row-based progress, without a page count, in contrast to the PDF callback above.
        run.progressoLinhas = [&](qint64 linhas) {
            linha.show(QStringLiteral("%1: %2 rows written, %3 s")
                           .arg(QCoreApplication::applicationName())
                           .arg(linhas)
                           .arg(segundos(), 0, 'f', 1));
        };
    }
    // Refusals are gathered instead of shown, and the icon is dropped since there is no message
    // box. The caller prints the first one.
    const auto recusa = [&recusas](const QString &text, korva::ui::MessageIcon) { recusas << text; };
    if (!p.perGroup)
        return run.executar(p.filters, p.destination, recusa, p.file);
    // The folder must already exist; it is not created here. Testing it first avoids running the
    // queries for nothing.
    if (!QFileInfo(p.file).isDir())
        throw korva::Error(QStringLiteral("%1 is not a folder").arg(p.file));
    // A line per file as soon as it is in place, for a scheduler that mails each one.
    return run.executarPorGrupo(p.filters, p.destination, recusa, p.file, [](const FilesPerGroup::File &arquivo) {
        std::printf("%s\n", qPrintable(linhaDoArquivo(arquivo)));
        // Standard output is block-buffered when it goes to a pipe, so without the flush the
        // reader would get the lines late, possibly all at the end.
        std::fflush(stdout);
    });
}

} // namespace

// Fills `request` and returns 0, or prints the reason and returns 2 for the options or 1 for a
// company or code that was refused. `request` may be partly filled when the result is not 0.
// Database exceptions are not caught here and reach the caller.
int ReportCommandLine::request(const QStringList &arguments, Request &request)
{
    ReportFilters &filtros = request.filters;
    qint32 empresa = 0;
    try {
        const korva::CommandOptions opcoes = lerOpcoes(arguments);
        const QStringList saida = opcoes.arguments(saidas);
        // PDF can be the fallback because lerOpcoes has already ensured that the output is one of
        // the three.
        request.destination = saida.at(0) == QLatin1String("--report-csv")    ? Destination::CsvFile
                              : saida.at(0) == QLatin1String("--report-xlsx") ? Destination::XlsxFile
                                                                              : Destination::PdfFile;
        request.file = saida.at(1);
        request.quiet = opcoes.contains(QStringLiteral("--quiet"));
        // Without the option both kinds are taken: 2 is the index of "ambas".
        filtros.compras = escolha(opcoes, QStringLiteral("--compras"),
                                  {QStringLiteral("estoque"), QStringLiteral("aplicacao"), QStringLiteral("ambas")}, 2);
        const QStringList quebras = {QStringLiteral("fornecedor"), QStringLiteral("material"),
                                     QStringLiteral("familia"), QStringLiteral("nenhum")};
        filtros.quebra = escolha(opcoes, QStringLiteral("--agrupar"), quebras, 3);
        if (opcoes.contains(QStringLiteral("--separar-por"))) {
            // A file per group of the layout that has those groups.
            const int separar = escolha(opcoes, QStringLiteral("--separar-por"), quebras.mid(0, 3), 0);
            // An explicit --agrupar is accepted when it names the same group: "material" twice
            // passes, "material" with "familia" is refused. It has to be given to conflict, since
            // its default is "nenhum".
            if (opcoes.contains(QStringLiteral("--agrupar")) && filtros.quebra != separar)
                throw BadOption{
                    QStringLiteral("--separar-por %1 writes the layout --agrupar %1").arg(quebras.at(separar))};
            if (request.destination == Destination::CsvFile)
                throw BadOption{QStringLiteral("--separar-por takes --report-pdf FOLDER or --report-xlsx FOLDER")};
            if (request.file == QLatin1String("-"))
                throw BadOption{QStringLiteral("--separar-por writes files into a folder, not to standard output")};
            filtros.quebra = separar;
            request.perGroup = true;
        }
        if (opcoes.contains(QStringLiteral("--periodo"))) {
            // The day the run starts, in the machine's time zone.
            const QString nome = opcoes.value(QStringLiteral("--periodo"));
            if (opcoes.contains(QStringLiteral("--inicio")) || opcoes.contains(QStringLiteral("--fim")))
                throw BadOption{QStringLiteral("--periodo replaces --inicio and --fim: give one or the others")};
            if (!ReportCommandLine::periodo(nome, QDate::currentDate(), filtros.inicio, filtros.fim))
                throw BadOption{QStringLiteral("--periodo takes one of: hoje|ontem|semana-anterior|mes-atual|"
                                               "mes-anterior|ano-atual|ano-anterior|ultimos-N-dias")};
        } else {
            filtros.inicio = data(opcoes, QStringLiteral("--inicio"));
            filtros.fim = data(opcoes, QStringLiteral("--fim"));
        }
        // Suppression is on unless it is switched off, hence the negated option.
        filtros.suprimir = !opcoes.contains(QStringLiteral("--nao-suprimir"));
        empresa = codigo(opcoes, QStringLiteral("--empresa"));
        filtros.fornecedor = codigo(opcoes, QStringLiteral("--fornecedor"));
        filtros.familia = codigo(opcoes, QStringLiteral("--familia"));
        filtros.grupo = codigo(opcoes, QStringLiteral("--grupo"));
        filtros.material = codigo(opcoes, QStringLiteral("--material"));
        filtros.categoria = codigo(opcoes, QStringLiteral("--categoria"));
        filtros.moeda = codigo(opcoes, QStringLiteral("--moeda"));
    } catch (const BadOption &invalid) {
        erro(invalid.text);
        return 2;
    }

    // The window offers only the companies the user may see; the command line names one.
    korva::db::Query empresas;
    empresas.setSql(sql::empresas());
    const QList<CodeChecker::Empresa> oferecidas = CodeChecker::empresas(empresas);
    const auto escolhida = std::find_if(oferecidas.begin(), oferecidas.end(),
                                        [&](const CodeChecker::Empresa &e) { return e.codigo == empresa; });
    // The company is looked up even when none was named: code 0 must be in the offered list too,
    // and its entry supplies the text for the header.
    if (escolhida == oferecidas.end()) {
        erro(QStringLiteral("--empresa %1: there is no such company, or the user may not see it").arg(empresa));
        return 1;
    }
    filtros.empresa = empresa;
    filtros.textoEmpresa = escolhida->nome;

    // Each code checked as leaving its field would, in the window's tab order; the first
    // refusal ends the run.
    using Checagem = std::function<CodeAnswer()>;
    // The lambdas read the filters by reference when called. The group check uses the family and
    // the material check uses both, so their codes must be set before the loop. The currency has
    // no text to store, hence the null pointer.
    const std::pair<Checagem, QString *> checagens[] = {
        {[&] { return CodeChecker::fornecedor(filtros.fornecedor); }, &filtros.textoFornecedor},
        {[&] { return CodeChecker::familia(filtros.familia); }, &filtros.textoFamilia},
        {[&] { return CodeChecker::grupo(filtros.grupo, filtros.familia); }, &filtros.textoGrupo},
        {[&] { return CodeChecker::material(filtros.material, filtros.familia, filtros.grupo); },
         &filtros.textoMaterial},
        {[&] { return CodeChecker::categoria(filtros.categoria); }, &filtros.textoCategoria},
        {[&] { return CodeChecker::moeda(filtros.moeda); }, nullptr},
    };
    for (const auto &[checar, texto] : checagens) {
        const CodeAnswer resposta = checar();
        if (!resposta.aceito()) {
            erro(resposta.recusa);
            return 1;
        }
        if (texto)
            *texto = resposta.nome;
    }
    return 0;
}

// Works out a named period relative to `hoje`, which the caller passes in, so the result does not
// depend on the clock. `inicio` and `fim` change when the name is known; on false they keep their
// values.
bool ReportCommandLine::periodo(const QString &nome, QDate hoje, QDate &inicio, QDate &fim)
{
    const QDate mes(hoje.year(), hoje.month(), 1);
    const QDate ano(hoje.year(), 1, 1);
    // dayOfWeek() counts from Monday as 1: on a Wednesday it is 3, so this goes back two days, and
    // on a Monday it goes back none.
    const QDate segunda = hoje.addDays(1 - hoje.dayOfWeek()); // this week's Monday
    // Both ends belong to the period. The end of the previous month is the day before this month's
    // first, so month lengths and leap years need no special care: on 15 March, "mes-anterior"
    // runs from 1 February to the last day of February.
    const QHash<QString, std::pair<QDate, QDate>> periodos = {
        {QStringLiteral("hoje"), {hoje, hoje}},
        {QStringLiteral("ontem"), {hoje.addDays(-1), hoje.addDays(-1)}},
        {QStringLiteral("semana-anterior"), {segunda.addDays(-7), segunda.addDays(-1)}},
        {QStringLiteral("mes-atual"), {mes, hoje}},
        {QStringLiteral("mes-anterior"), {mes.addMonths(-1), mes.addDays(-1)}},
        {QStringLiteral("ano-atual"), {ano, hoje}},
        {QStringLiteral("ano-anterior"), {ano.addYears(-1), ano.addDays(-1)}},
    };
    if (const auto it = periodos.constFind(nome); it != periodos.constEnd()) {
        std::tie(inicio, fim) = *it;
        return true;
    }
    // The pattern refuses 0 and leading zeros, and its five digits at most keep toInt() from
    // overflowing before the limit of 36600 is tested.
    static const QRegularExpression ultimos(QStringLiteral("^ultimos-([1-9][0-9]{0,4})-dias$"));
    const QRegularExpressionMatch dias = ultimos.match(nome);
    if (!dias.hasMatch() || dias.captured(1).toInt() > 36600)
        return false;
    // Today counts as one of the days: "ultimos-7-dias" starts six days ago, and "ultimos-1-dias"
    // is today alone.
    inicio = hoje.addDays(1 - dias.captured(1).toInt());
    fim = hoje;
    return true;
}

int ReportCommandLine::run(const QStringList &arguments)
{
    // Ctrl+C or a scheduler's SIGTERM stops the run and leaves no file: between pages, or
    // wherever the session waits on its server (the session is interrupted, and the failure that
    // follows is the signal's).
    korva::db::Database *base = korva::db::Database::find(QStringLiteral("Data_Base"));
    // Stays null when there is no connected database; a signal then has no session to interrupt.
    korva::db::Session *session = base && base->connected() ? &base->session() : nullptr;
    // Set up before the request is read, so that a signal during the company and code checks is
    // covered as well as one during the report.
    const korva::InterruptionScope interruptible([session](int signal) {
        if (session)
            session->interrupt(korva::Interrupted(signal).message());
    });
    Request p;
    // Holds `p` by reference because the file name is filled in later. The status follows the
    // shell convention: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    const auto interrompido = [&p](const korva::Interrupted &interrupted) {
        erro(QStringLiteral("%1: %2 was not written").arg(interrupted.message(), p.file));
        return 128 + interrupted.signal();
    };
    try {
        if (const int status = request(arguments, p))
            return status;
        QStringList recusas;
        if (!gerar(p, recusas)) {
            // A false result can mean a refusal or a cancelled run. The signal is asked about
            // first, so an interruption keeps its own message and status; the general text serves
            // when no refusal was recorded.
            if (const int signal = korva::InterruptionScope::signal())
                return interrompido(korva::Interrupted(signal));
            erro(recusas.value(0, QStringLiteral("The report was not written")));
            return 1;
        }
        return 0;
    } catch (const korva::Interrupted &interrupted) {
        return interrompido(interrupted);
    } catch (const std::exception &failure) {
        // An interrupted session may surface as an ordinary database error. If a signal has
        // arrived, it is reported as the cause in place of that error's text.
        if (const int signal = korva::InterruptionScope::signal())
            return interrompido(korva::Interrupted(signal));
        erro(QString::fromUtf8(failure.what()));
        return 1;
    }
}

} // namespace korva::report
