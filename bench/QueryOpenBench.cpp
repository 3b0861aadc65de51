// Opening a large result: time per open and the bytes the rows take once held.
// Rows are made by the server (a recursive CTE) in the shape of a report row: codes,
// texts that repeat (names) and that do not (numbers of notes), amounts and dates.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace korva::db;

namespace {

const QStringList kRows = {
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows)",
    "SELECT i AS sequencial_nota_entrada,",
    "       '2026-01-' || printf('%02d', 1 + i % 28) || ' 00:00:00' AS data_entrada,",
    "       'NF' || i AS numero_nota,",
    "       'Fornecedor ' || (i % 500) AS razao_social,",
    "       i % 5000 AS codigo_material,",
    "       'Material de consumo ' || (i % 5000) AS material,",
    "       'UN' AS unidade_entrada,",
    "       (i % 97) * 1.5 AS quantidade,",
    "       (i % 1000) / 100.0 + 3 AS valor_unitario_item,",
    "       round(((i % 97) * 1.5) * ((i % 1000) / 100.0 + 3), 2) AS total,",
    "       'ADMIN' AS usuario, 'R$' AS cifra",
    "  FROM n",
};

void BM_OpenRows(benchmark::State &state)
{
    QTemporaryDir dir;
    auto session = Session::open(QStringLiteral("sqlite:") + dir.path(), QStringLiteral("bench"), QString());
    Database db(QStringLiteral("Data_Base"));
    db.setHandle(session.get());
    Query q;
    q.setSql(kRows);
    q.paramByName(QStringLiteral("rows")).setInteger(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        q.open();
        q.last(); // every row read
        bytes = q.memoryUsage();
        benchmark::DoNotOptimize(q.recordCount());
        q.close();
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["rows_MB"] = double(bytes) / 1e6;
    state.counters["bytes_per_row"] = double(bytes) / double(state.range(0));
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
