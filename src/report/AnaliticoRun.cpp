/*
 * Runs the analytical goods-received report: it opens the report query for a set of filters,
 * dresses the chosen layout, and sends the rows to a window, printer, PDF, CSV file or workbook,
 * as one file or one per group. Preparation comes first, since the outputs read the open query,
 * the layout index and the currency symbols it leaves behind. Paper output is driven by the report
 * engine, while the table outputs share one row walk. Both get each note's cost accounts from the
 * same lookup, which can remember texts and fetch them in chunks. That memory belongs to one
 * result and is emptied when the next run is prepared.
 */
#include "report/AnaliticoRun.h"

#include "data/U_KORVA.h"
#include "platform/core/Error.h"
#include "platform/core/InterruptionScope.h"
#include "platform/db/Query.h"
#include "platform/reporting/GroupRows.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Report.h"
#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoSql.h"
#include "report/ReportCsv.h"
#include "report/ReportWorkbook.h"

#include <QScopeGuard>
#include <QSet>
#include <algorithm>

namespace korva::report {

namespace {

// A grouping outside 0 to 3 falls back to the ungrouped layout, so -1 or 7 both give 3 and the
// result can index the layouts directly.
int quebraDe(const ReportFilters &filtros)
{
    return filtros.quebra >= 0 && filtros.quebra <= 3 ? filtros.quebra : int(AnaliticoLayouts::Nenhum);
}

// The fields that name a grouped layout's outer group, for a file each.
struct GroupFields {
    // The code decides where one file ends and the next begins.
    const char *codigo;
    // The name only helps to label the file; two groups with the same name stay apart by their
    // codes.
    const char *nome;
};

// Valid for the three grouped layouts only: the table has no entry for Nenhum, which
// executarPorGrupo turns away before any caller gets here.
const GroupFields &separacao(int quebra)
{
    // In the order of the Quebra items. The family and group layout is split by family alone, so
    // all groups of a family share one file.
    static const GroupFields separacoes[] = {
        {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL"},
        {"CODIGO_MATERIAL", "MATERIAL"},
        {"CODIGO_FAMILIA", "FAMILIA"},
    };
    return separacoes[quebra];
}

} // namespace

// The layouts refer to the report query and call back into this object, so the query has to exist
// before them. The currency and account texts are set once here, while preparar sets the report's
// text again for each run because its ordering changes.
AnaliticoRun::AnaliticoRun()
    : m_qsql(sql::relatorio()), m_relatorio(std::make_unique<db::Query>()), m_cifras(std::make_unique<db::Query>()),
      m_contas(std::make_unique<db::Query>(QStringLiteral("data_base"))), m_contasNotas(std::make_unique<db::Query>())
{
    m_relatorio->setSql(m_qsql);
    m_cifras->setSql(sql::cifras());
    m_contas->setSql(sql::contasRelatorio());
    m_layouts =
        std::make_unique<AnaliticoLayouts>(*m_relatorio, AnaliticoLayouts::Callbacks{[this] { return listar_contas(); },
                                                                                     [] { return LogotipoEmpresa(); }});
}

AnaliticoRun::~AnaliticoRun() = default;

// Answers for the row the report query stands on, so callers must not move the query between
// reading a row and asking for its accounts. Without lembrarContas each call runs one query, even
// when consecutive rows belong to the same note.
QString AnaliticoRun::listar_contas()
{
    if (!m_relatorio->isActive())
        m_relatorio->open();
    const qint64 nota = m_relatorio->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger();
    if (lembrarContas)
        return contasLembradas(nota);
    m_contas->close();
    m_contas->paramByName(QStringLiteral("EMPRESA")).setFloat(EmpresaAtual());
    m_contas->paramByName(QStringLiteral("SQ_NOTA")).setFloat(double(nota));
    m_contas->open();
    ++m_consultasContas;
    QStringList contas;
    for (m_contas->first(); !m_contas->eof(); m_contas->next())
        contas << m_contas->fieldByName(QStringLiteral("CONTAS")).asString();
    return contas.join(QStringLiteral(", "));
}

// Looks the note up in the memory and, on a miss, asks for it together with other notes found on
// the rows that follow, so that later rows are answered without a query. With 50 notes to a query,
// 200 distinct notes already held would take about 4 queries instead of 200.
QString AnaliticoRun::contasLembradas(qint64 nota)
{
    if (const auto known = m_contasNota.constFind(nota); known != m_contasNota.constEnd())
        return *known;
    if (!m_empresaAtual)
        m_empresaAtual = EmpresaAtual();

    // Only rows already read count: the report query is never made to read ahead for this.
    const int chave = m_relatorio->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).index();
    // Rows from here on are not in memory yet, so the search for further notes stops at this
    // index.
    const qsizetype held = m_relatorio->heldRowCount();
    // At least 1, which keeps the upper bound of the clamp below from dropping under its lower
    // bound when the setting is zero or negative.
    const int lembradas = std::max(notasLembradas, 1);
    const int porConsulta = std::clamp(notasPorConsulta, 1, std::min(kNotasPorConsulta, lembradas));
    // The memory is emptied whole before a chunk could push it over the limit: with a limit of
    // 1000 and chunks of 50, that happens once more than 950 notes are held. The scan mark goes
    // back too, because notes on rows already scanned are no longer remembered.
    if (m_contasNota.size() + porConsulta > lembradas) {
        m_contasNota.clear();
        m_contasVistasAte = 0;
    }
    // The current note always leads the list, so it is answered even when no other note is found.
    QList<qint64> notas{nota};
    QSet<qint64> escolhidas{nota};
    // Starts after the current row, or further on where an earlier chunk stopped, so the same rows
    // are not scanned again for each miss.
    qsizetype row = std::max(m_relatorio->recNo() + 1, m_contasVistasAte);
    for (; row < held && notas.size() < porConsulta; ++row) {
        const qint64 outra = m_relatorio->heldValue(row, chave).toLongLong();
        if (!m_contasNota.contains(outra) && !escolhidas.contains(outra)) {
            notas << outra;
            escolhidas.insert(outra);
        }
    }
    // The row the loop stopped at has not been examined, so the next scan begins with it.
    m_contasVistasAte = std::max(m_contasVistasAte, row);

    // One text for every chunk, so the statement stays prepared: the list is padded with the
    // first key, which the IN list takes once.
    if (m_contasNotas->paramCount() != porConsulta + 1)
        m_contasNotas->setSql(sql::contasRelatorioNotas(porConsulta));
    m_contasNotas->close();
    // The notes take the first porConsulta parameters by position, so EMPRESA, the one extra
    // parameter counted above, must come after them in the statement. With chunks of 4 and notes
    // 10 and 12 found, the values are 10, 12, 10, 10.
    for (int i = 0; i < porConsulta; ++i)
        m_contasNotas->param(i).setInteger(i < notas.size() ? notas[i] : nota);
    m_contasNotas->paramByName(QStringLiteral("EMPRESA")).setFloat(*m_empresaAtual);
    m_contasNotas->open();
    ++m_consultasContas;
    // Rows are gathered by note, so the query may return the notes in any order.
    QHash<qint64, QStringList> contas;
    const db::Field deNota = m_contasNotas->fieldByName(QStringLiteral("SQ_NOTA_ENTRADA"));
    const db::Field conta = m_contasNotas->fieldByName(QStringLiteral("CONTAS"));
    for (m_contasNotas->first(); !m_contasNotas->eof(); m_contasNotas->next())
        contas[deNota.asInteger()] << conta.asString();
    m_contasNotas->close();
    // Goes through the notes asked for, not the rows returned: a note without accounts is
    // remembered with an empty text and is not queried again.
    for (const qint64 n : std::as_const(notas))
        m_contasNota.insert(n, contas.value(n).join(QStringLiteral(", ")));
    return m_contasNota.value(nota);
}

// Shows or hides the foreign currency elements in all four layouts, but writes the symbols only
// into the one whose index is passed. A foreign currency counts as present when its symbol is not
// empty.
void AnaliticoRun::prepararMoedas(int quebra)
{
    m_cifras->close();
    m_cifras->open();
    // Without a currency row every symbol is empty, which hides both foreign currencies.
    auto cifra = [this](const char *field) {
        return m_cifras->isEmpty() ? QString() : m_cifras->fieldByName(QString::fromUtf8(field)).asString();
    };
    const QString nacional = cifra("CIFRA_NACIONAL");
    const QString estrangeira1 = cifra("CIFRA_ESTRANGEIRA1");
    const QString estrangeira2 = cifra("CIFRA_ESTRANGEIRA2");
    // Kept for novaPlanilha, which relies on this order: national, foreign 1, foreign 2.
    m_cifras3 = {nacional, estrangeira1, estrangeira2};
    const bool visivel[] = {true, !estrangeira1.isEmpty(), !estrangeira2.isEmpty()};
    const QString simbolos[] = {nacional, estrangeira1, estrangeira2};
    for (int q = 0; q < 4; ++q) {
        reporting::Report &report = m_layouts->layout(q);
        const AnaliticoLayouts::Currencies &m = AnaliticoLayouts::moedas(q);
        // Starts at 1 because the national currency is never hidden. The ungrouped layout has no
        // footer names, so those two lists simply give no turns.
        for (const QStringList *names : {&m.footerCaptions, &m.footerTotals, &m.summaryCaptions, &m.summaryTotals})
            for (int i = 1; i < int(names->size()); ++i)
                report.findElement((*names)[i])->visible = visivel[i];
        // Exactly one of the three rules shows: the first with no foreign currency, the second
        // with only foreign 1, the third whenever foreign 2 is present, even if foreign 1 is not.
        report.findElement(m.rules[0])->visible = !visivel[1] && !visivel[2];
        report.findElement(m.rules[1])->visible = visivel[1] && !visivel[2];
        report.findElement(m.rules[2])->visible = visivel[2];
        if (q != quebra)
            continue;
        for (const QStringList *names : {&m.footerCaptions, &m.summaryCaptions})
            for (int i = 0; i < int(names->size()); ++i)
                report.find<reporting::Label>((*names)[i])->text = simbolos[i];
    }
}

void AnaliticoRun::preencherCabecalho(const ReportFilters &filtros, int quebra)
{
    reporting::Report &report = m_layouts->layout(quebra);
    const AnaliticoLayouts::Header &c = AnaliticoLayouts::cabecalho(quebra);
    // The names are references into the layout's static header, while the texts are held by value
    // because the period is put together here.
    const std::pair<const QString &, QString> values[] = {
        {c.empresa, filtros.textoEmpresa},
        {c.periodo, filtros.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                        filtros.fim.toString(QStringLiteral("dd/MM/yyyy"))},
        {c.fornecedor, filtros.textoFornecedor},
        {c.familia, filtros.textoFamilia},
        {c.grupo, filtros.textoGrupo},
        {c.material, filtros.textoMaterial},
        {c.categoria, filtros.textoCategoria},
    };
    for (const auto &[name, text] : values)
        report.find<reporting::Label>(name)->text = text;
}

// Returns false after telling the user why, either for reversed dates, before the query is
// touched, or for an empty result. On true the query is open with at least one row, which the
// per-group writers depend on. m_quebra must be set beforehand, as the header and the suppression
// go to that layout.
bool AnaliticoRun::preparar(const ReportFilters &filtros, const Refusals &mensagens, const QString &ordenacao)
{
    if (filtros.fim < filtros.inicio) {
        mensagens(QStringLiteral("Data inicial não pode ser maior que a final!"), ui::MessageIcon::Warning);
        return false;
    }
    // The ordered text runs once: its rows answer both whether there are any and what prints.
    m_relatorio->setSql(m_qsql);
    // The base text was just set again, so the ordering of an earlier run does not pile up under
    // this one.
    m_relatorio->addLine(ordenacao);
    db::Query &q = *m_relatorio;
    q.paramByName(QStringLiteral("codigo_empresa")).setFloat(filtros.empresa);
    q.paramByName(QStringLiteral("dt_inicial")).setDate(QDateTime(filtros.inicio, QTime(0, 0)));
    q.paramByName(QStringLiteral("dt_final")).setDate(QDateTime(filtros.fim, QTime(0, 0)));
    q.paramByName(QStringLiteral("codigo_fornecedor")).setFloat(filtros.fornecedor);
    q.paramByName(QStringLiteral("material")).setFloat(filtros.material);
    q.paramByName(QStringLiteral("familia")).setFloat(filtros.familia);
    q.paramByName(QStringLiteral("grupo")).setFloat(filtros.grupo);
    q.paramByName(QStringLiteral("sequencial_categoria_entrada")).setFloat(filtros.categoria);
    q.paramByName(QStringLiteral("codigo_indice")).setFloat(filtros.moeda);
    q.paramByName(QStringLiteral("aplicacao_direta")).setInteger(filtros.compras);
    q.open(espera);
    if (q.isEmpty()) {
        mensagens(QStringLiteral("Não há dados!"), ui::MessageIcon::Information);
        return false;
    }
    m_filtros = filtros;
    // Remembered texts, the scan mark and the company all belong to the previous result; a stale
    // mark would make the scan skip rows of the new one.
    m_contasNota.clear();
    m_contasVistasAte = 0;
    m_empresaAtual.reset();
    m_consultasContas = 0;

    prepararMoedas(filtros.quebra);
    for (int l = 0; l < 4; ++l)
        m_layouts->layout(l).find<reporting::Label>(AnaliticoLayouts::cabecalho(l).compras)->text = tipoDeCompras();
    preencherCabecalho(filtros, m_quebra);
    m_layouts->suprimir_repetidos(m_quebra, filtros.suprimir);
    return true;
}

// The layout index is settled first because both the ordering and preparar depend on it. A false
// result means that preparar refused, or that the print call itself returned false.
bool AnaliticoRun::executar(const ReportFilters &filtros, Destination destination, const Refusals &mensagens,
                            const QString &arquivo, const WindowOutput &janela)
{
    m_quebra = quebraDe(filtros);
    if (!preparar(filtros, mensagens, sql::ordenacao(m_quebra)))
        return false;

    reporting::Report &report = m_layouts->layout(m_quebra);
    switch (destination) {
    case Destination::Screen:
    case Destination::ExportDialog:
        janela(report);
        return true;
    case Destination::Printer:
        return report.print(printJob(reporting::PrintJob::Device::Printer));
    case Destination::PdfFile:
        return report.print(printJob(reporting::PrintJob::Device::PdfFile, arquivo));
    case Destination::CsvFile: {
        ReportCsv csv(arquivo, AnaliticoLayouts::colunas(m_quebra));
        // The rows go straight through once, so they may be released behind the walk; concluir
        // follows only after the last one.
        percorrerLinhas(true, [&csv](db::Query &q, const QString &contas) { csv.linha(q, contas); });
        csv.concluir();
        return true;
    }
    case Destination::XlsxFile:
        escreverPlanilha(arquivo, true);
        return true;
    }
    // Every case above returns, so only a destination that none of them names gets here.
    return false;
}

// Misuse by the caller throws before anything is queried, while refusals meant for the user go
// through mensagens. The ordering must keep a group's rows together, because both writers start a
// new file whenever the group changes.
bool AnaliticoRun::executarPorGrupo(const ReportFilters &filtros, Destination destination, const Refusals &mensagens,
                                    const QString &pasta,
                                    const std::function<void(const FilesPerGroup::File &)> &escrito)
{
    m_quebra = quebraDe(filtros);
    if (m_quebra == AnaliticoLayouts::Nenhum)
        throw Error(QStringLiteral("The general layout has no groups to write a file each"));
    if (destination != Destination::PdfFile && destination != Destination::XlsxFile)
        throw Error(QStringLiteral("A file per group is a PDF file or a workbook"));
    if (!preparar(filtros, mensagens, sql::ordenacaoPorGrupo(m_quebra)))
        return false;
    FilesPerGroup arquivos(pasta, destination == Destination::PdfFile ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    if (destination == Destination::PdfFile)
        pdfsPorGrupo(arquivos, escrito);
    else
        planilhasPorGrupo(arquivos, escrito);
    return true;
}

reporting::PrintJob AnaliticoRun::printJob(reporting::PrintJob::Device device, const QString &arquivo) const
{
    // listar_contas looks only at rows after the current one, and the suppression of repeated
    // values keeps texts: nothing here needs a row behind the page.
    return {.device = device,
            .fileName = arquivo,
            .releaseRowsBehind = releaseRowsBehind,
            .readAhead = readAhead,
            .pdfWriting = pdfWriting,
            .pdfProgress = pdfProgress};
}

// Describes the group of the query's current row. The code is written as a plain number where it
// can be read as one, otherwise as its text; the path and page count are left for the caller to
// fill in.
FilesPerGroup::File AnaliticoRun::grupoAtual() const
{
    const GroupFields &s = separacao(m_quebra);
    const db::Field codigo = m_relatorio->fieldByName(QLatin1String(s.codigo));
    const std::optional<qint64> numero = ReportCsv::codigo(codigo);
    return {numero ? QString::number(*numero) : codigo.asString(),
            m_relatorio->fieldByName(QLatin1String(s.nome)).asString(), 0, QString()};
}

// Prints the same layout once per group, each time over a dataset narrowed to that group's rows.
// The full dataset is fetched before the first swap, since the loop moves through it to find where
// each group starts.
void AnaliticoRun::pdfsPorGrupo(FilesPerGroup &arquivos,
                                const std::function<void(const FilesPerGroup::File &)> &escrito)
{
    reporting::Report &report = m_layouts->layout(m_quebra);
    reporting::Dataset &linhas = *report.dataset();
    // Read ahead once for every group, not started and stopped for each.
    m_relatorio->setReadAhead(readAhead);
    // The narrowed dataset lives only for one turn of the loop, so the report must get its full
    // one back even when printing throws.
    const auto restaurar = qScopeGuard([&] {
        report.setDataset(&linhas);
        m_relatorio->setReadAhead(false);
    });
    const int chave = linhas.columnIndex(QLatin1String(separacao(m_quebra).codigo));
    // Moving to the group's first row also places the query there for grupoAtual. Groups of 3 and
    // 5 rows give starts 0 and 3, and the move to 8 fails and ends the loop.
    for (qsizetype inicio = 0; linhas.moveTo(inicio);) {
        reporting::GroupRows grupo(linhas, inicio, chave);
        FilesPerGroup::File arquivo = grupoAtual();
        arquivo.caminho = arquivos.caminho(arquivo.codigo, arquivo.nome);
        reporting::PrintJob job = printJob(reporting::PrintJob::Device::PdfFile, arquivo.caminho);
        job.readAhead = false; // the query reads ahead already
        // Takes the place of the run's own progress callback to keep the page count for escrito,
        // then passes the progress on.
        job.pdfProgress = [&](const reporting::PdfProgress &progresso) {
            arquivo.paginas = progresso.pagesWritten;
            if (pdfProgress)
                pdfProgress(progresso);
        };
        report.setDataset(&grupo);
        report.print(job);
        // Each group must count at least one row, or the loop would stay on the same start.
        inicio += grupo.count();
        escrito(arquivo);
    }
}

// Splits one walk over the rows into workbooks by watching for a change of code. Codes 7, 7, 9
// finish the first file when the 9 arrives, with a count of 2, and the second after the walk, with
// 1.
void AnaliticoRun::planilhasPorGrupo(FilesPerGroup &arquivos,
                                     const std::function<void(const FilesPerGroup::File &)> &escrito)
{
    std::unique_ptr<ReportWorkbook> planilha;
    FilesPerGroup::File arquivo;
    const auto concluir = [&] {
        planilha->concluir();
        escrito(arquivo);
    };
    // Built before the walk because it moves the query to the first row. All the files therefore
    // share one time of issue.
    const QStringList cabecalho = linhasCabecalho();
    percorrerLinhas(true, [&](db::Query &q, const QString &contas) {
        const FilesPerGroup::File grupo = grupoAtual();
        if (!planilha || grupo.codigo != arquivo.codigo) {
            // The finished file has to be closed and reported before arquivo is overwritten with
            // the new group.
            if (planilha)
                concluir();
            arquivo = grupo;
            arquivo.caminho = arquivos.caminho(arquivo.codigo, arquivo.nome);
            planilha = novaPlanilha(arquivo.caminho, cabecalho);
        }
        planilha->linha(q, contas);
        // For workbooks this counts rows, not pages.
        ++arquivo.paginas;
    });
    // No change of code follows the last group, so it is closed here. A workbook exists by now,
    // since preparar refuses an empty result.
    concluir();
}

// Writes a workbook from the run already prepared, without querying the report again. The rows are
// not released, so a layout over the same query can still read them afterwards.
void AnaliticoRun::planilha(const QString &arquivo)
{
    if (!m_relatorio->isActive())
        throw Error(QStringLiteral("The report's workbook: no run has been prepared"));
    escreverPlanilha(arquivo, false);
}

// The national currency always gets its entry, a foreign one only if it has a symbol. If only
// foreign 1 lacks one, the entries are V_MOEDA_NACIONAL and V_MOEDA_ESTRANGEIRA2, each still
// paired with its own symbol.
std::unique_ptr<ReportWorkbook> AnaliticoRun::novaPlanilha(const QString &arquivo, const QStringList &cabecalho) const
{
    static const char *const campos[] = {"V_MOEDA_NACIONAL", "V_MOEDA_ESTRANGEIRA1", "V_MOEDA_ESTRANGEIRA2"};
    QList<ReportWorkbook::Currency> moedas;
    for (int m = 0; m < 3; ++m) {
        if (m == 0 || !m_cifras3.value(m).isEmpty())
            moedas.append({m_cifras3.value(m), QLatin1String(campos[m])});
    }
    auto planilha = std::make_unique<ReportWorkbook>(arquivo, m_quebra, cabecalho, moedas);
    planilha->linhasPorFolha = linhasPorFolha;
    return planilha;
}

void AnaliticoRun::escreverPlanilha(const QString &arquivo, bool umaVez)
{
    const std::unique_ptr<ReportWorkbook> planilha = novaPlanilha(arquivo, linhasCabecalho());
    percorrerLinhas(umaVez, [&planilha](db::Query &q, const QString &contas) { planilha->linha(q, contas); });
    planilha->concluir();
}

// Any value other than 0 and 1 reads as both kinds.
QString AnaliticoRun::tipoDeCompras() const
{
    return m_filtros.compras == 0   ? QStringLiteral("Estoque")
           : m_filtros.compras == 1 ? QStringLiteral("Aplicação Direta")
                                    : QStringLiteral("Estoque e Aplicação Direta");
}

// Uses the filters kept by preparar and moves the query to its first row, so it must run before a
// walk, not during one or after rows have been released.
QStringList AnaliticoRun::linhasCabecalho()
{
    const ReportFilters &filtros = m_filtros;
    // The database user, as the page footer prints it from the rows.
    m_relatorio->first();
    const QString usuario = m_relatorio->fieldByName(QStringLiteral("USUARIO")).asString();
    return {
        QStringLiteral("Empresa: ") + filtros.textoEmpresa,
        QStringLiteral("Período: %1 a %2")
            .arg(filtros.inicio.toString(QStringLiteral("dd/MM/yyyy")),
                 filtros.fim.toString(QStringLiteral("dd/MM/yyyy"))),
        QStringLiteral("Fornecedor: ") + filtros.textoFornecedor,
        QStringLiteral("Material: ") + filtros.textoMaterial,
        QStringLiteral("Família: ") + filtros.textoFamilia,
        QStringLiteral("Categoria: ") + filtros.textoCategoria,
        QStringLiteral("Grupo: ") + filtros.textoGrupo,
        QStringLiteral("Compras: ") + tipoDeCompras(),
        QStringLiteral("Usuário: ") + usuario,
        QStringLiteral("Emissão: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")),
    };
}

// Calls linha for each row with its accounts. With umaVez the caller promises not to need the rows
// again, which allows reading ahead and releasing; without it both stay off whatever the settings
// say.
void AnaliticoRun::percorrerLinhas(bool umaVez, const std::function<void(db::Query &, const QString &)> &linha)
{
    db::Query &q = *m_relatorio;
    const bool liberar = umaVez && releaseRowsBehind;
    q.setReadAhead(umaVez && readAhead);
    // Reading ahead is switched off however the walk ends, including by an exception from linha.
    const auto semLerAdiante = qScopeGuard([&q] { q.setReadAhead(false); });
    qint64 linhas = 0;
    for (q.first(); !q.eof(); q.next()) {
        linha(q, listar_contas());
        // listar_contas looks only at the rows after this one.
        if (liberar)
            q.releaseBefore(q.recNo());
        InterruptionScope::check();
        if (++linhas % kLinhasPorAviso == 0 && progressoLinhas)
            progressoLinhas(linhas);
    }
    // Reports the final total, also for short runs that never reached kLinhasPorAviso. When the
    // total is an exact multiple of it, the same number is reported twice.
    if (progressoLinhas)
        progressoLinhas(linhas);
}

} // namespace korva::report
