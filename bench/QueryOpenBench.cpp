// Opening a large result: the time to the first rows, the time to read and hold every row, and
// the bytes the rows take once held. Rows are made by the server (a recursive CTE) in the shape
// of a report row: codes, texts that repeat (names) and that do not (numbers of notes), amounts
// and dates. SQLite always; PostgreSQL too when KORVA_BENCH_PG names a server (password in
// KORVA_BENCH_PG_PASSWORD).

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korva::db;

namespace {

// %1: the day of the month as two digits, in the engine's own words.
const QString kRows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows)\n"
                                     "SELECT i AS sequencial_nota_entrada,\n"
                                     "       '2026-01-' || %1 || ' 00:00:00' AS data_entrada,\n"
                                     "       'NF' || i AS numero_nota,\n"
                                     "       'Fornecedor ' || (i % 500) AS razao_social,\n"
                                     "       i % 5000 AS codigo_material,\n"
                                     "       'Material de consumo ' || (i % 5000) AS material,\n"
                                     "       'UN' AS unidade_entrada,\n"
                                     "       (i % 97) * 1.5 AS quantidade,\n"
                                     "       (i % 1000) / 100.0 + 3 AS valor_unitario_item,\n"
                                     "       round(((i % 97) * 1.5) * ((i % 1000) / 100.0 + 3), 2) AS total,\n"
                                     "       'ADMIN' AS usuario, 'R$' AS cifra\n"
                                     "  FROM n");

enum class Engine { SQLite, PostgreSQL };

struct Connection {
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<Database> db;
    QStringList sql;
};

std::unique_ptr<Connection> connect(Engine engine)
{
    auto c = std::make_unique<Connection>();
    if (engine == Engine::SQLite) {
        c->session = Session::open(QStringLiteral("sqlite:") + c->dir.path(), QStringLiteral("bench"), QString());
        c->sql = kRows.arg(QStringLiteral("printf('%02d', 1 + i % 28)")).split('\n');
    } else {
        c->session = Session::open(qEnvironmentVariable("KORVA_BENCH_PG"), QString(),
                                   qEnvironmentVariable("KORVA_BENCH_PG_PASSWORD"));
        c->sql = kRows.arg(QStringLiteral("lpad((1 + i % 28)::text, 2, '0')")).split('\n');
    }
    c->db = std::make_unique<Database>(QStringLiteral("Data_Base"));
    c->db->setHandle(c->session.get());
    return c;
}

// Every row read and held.
void BM_OpenRows(benchmark::State &state, Engine engine)
{
    const auto c = connect(engine);
    Query q;
    q.setSql(c->sql);
    q.paramByName(QStringLiteral("rows")).setInteger(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        q.open();
        q.last();
        bytes = q.memoryUsage();
        benchmark::DoNotOptimize(q.recordCount());
        q.close();
    }
    state.counters["rows_MB"] = double(bytes) / 1e6;
    state.counters["bytes_per_row"] = double(bytes) / double(state.range(0));
    state.counters["peak_RSS_MB"] = korva::bench::ProcessUsage::now().peakMegabytes();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Open only: the first rows, what a first page waits for. Closing the half-read result is
// timed apart (BM_CloseHalfRead): PostgreSQL's driver takes in what the server still sends.
// `bound`: the row count as a parameter (a prepared statement) or written in the text.
void BM_OpenFirstRows(benchmark::State &state, Engine engine, bool bound)
{
    const auto c = connect(engine);
    Query q;
    if (bound) {
        q.setSql(c->sql);
        q.paramByName(QStringLiteral("rows")).setInteger(state.range(0));
    } else {
        q.setSql(c->sql.join('\n').replace(QStringLiteral(":rows"), QString::number(state.range(0))).split('\n'));
    }
    for (auto _ : state) {
        q.open();
        benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("total")).asFloat());
        state.PauseTiming();
        q.close();
        c->session->execNative(QStringLiteral("SELECT 1")); // lets go of the rest (see below)
        state.ResumeTiming();
    }
}

void BM_CloseHalfRead(benchmark::State &state, Engine engine)
{
    const auto c = connect(engine);
    Query q;
    q.setSql(c->sql);
    q.paramByName(QStringLiteral("rows")).setInteger(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        q.open();
        state.ResumeTiming();
        q.close();
        // The next statement on the connection is where the driver lets go of the rest.
        c->session->execNative(QStringLiteral("SELECT 1"));
    }
}

void registerAll(const char *engineName, Engine engine)
{
    const std::string suffix = std::string("/") + engineName;
    benchmark::RegisterBenchmark(("BM_OpenRows" + suffix).c_str(), BM_OpenRows, engine)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    for (const bool bound : {false, true})
        benchmark::RegisterBenchmark(((bound ? "BM_OpenFirstRowsBound" : "BM_OpenFirstRows") + suffix).c_str(),
                                     BM_OpenFirstRows, engine, bound)
            ->Arg(100000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_CloseHalfRead" + suffix).c_str(), BM_CloseHalfRead, engine)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll("SQLite", Engine::SQLite);
    if (!qEnvironmentVariableIsEmpty("KORVA_BENCH_PG"))
        registerAll("PostgreSQL", Engine::PostgreSQL);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
