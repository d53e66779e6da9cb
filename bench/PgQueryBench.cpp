// Reading rows through TQuery from a PostgreSQL server against the same loop
// written on libpq itself, on one generated table of a private server that
// the benchmark starts for its run (the test's cluster). Run with
//   PgQueryBench                        the timings
//   PgQueryBench --memory uni|bi        peak memory of one read of all rows
// DB_BENCH_ROWS sets the row count (1,000,000).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "DBTables.h"
#include "PgCluster.h"

namespace {

using vorda::test::TPgCluster;

int64_t RowCount() {
  const char* env = std::getenv("DB_BENCH_ROWS");
  return env ? std::atoll(env) : 1000000;
}

constexpr const char* Select = "select * from big";

TPgCluster& Cluster() {
  static std::unique_ptr<TPgCluster> cluster = [] {
    auto c = std::make_unique<TPgCluster>();
    c->Exec("create table big (id int4, name varchar(30), amount float8, saledate date, note varchar(40));"
            "insert into big select i, 'Customer number ' || i, i * 0.25, date '2000-01-01' + i % 9000,"
            " 'note ' || i % 977 from generate_series(1, " + std::to_string(RowCount()) + ") i",
            TPgCluster::Database);
    c->Exec("vacuum analyze big", TPgCluster::Database);
    TStringList p;
    p.Add("SERVER NAME=" + c->SocketDir());
    p.Add("PORT=" + std::to_string(c->Port()));
    p.Add(std::string("DATABASE NAME=") + TPgCluster::Database);
    p.Add(std::string("USER NAME=") + TPgCluster::SuperUser);
    Session().AddAlias("PGBENCH", "POSTGRESQL", p);
    return c;
  }();
  return *cluster;
}

size_t Bytes(const PGresult* r, int row) {
  size_t bytes = 0;
  for (int i = 0; i < 5; ++i) bytes += PQgetisnull(r, row, i) ? 0 : std::strlen(PQgetvalue(r, row, i));
  return bytes;
}

// What a program on libpq alone does to stream the rows.
void BM_LibpqSingleRow(benchmark::State& state) {
  PGconn* c = Cluster().Connect(TPgCluster::Database);
  for (auto _ : state) {
    PQsendQuery(c, Select);
    PQsetSingleRowMode(c);
    size_t bytes = 0;
    int64_t rows = 0;
    while (PGresult* r = PQgetResult(c)) {
      if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
        bytes += Bytes(r, 0);
        ++rows;
      }
      PQclear(r);
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["rows"] = double(rows);
  }
  PQfinish(c);
}

// The whole result in memory at once: faster per row, memory grows with it.
void BM_LibpqWholeResult(benchmark::State& state) {
  PGconn* c = Cluster().Connect(TPgCluster::Database);
  for (auto _ : state) {
    PGresult* r = PQexec(c, Select);
    size_t bytes = 0;
    int n = PQntuples(r);
    for (int row = 0; row < n; ++row) bytes += Bytes(r, row);
    PQclear(r);
    benchmark::DoNotOptimize(bytes);
    state.counters["rows"] = double(n);
  }
  PQfinish(c);
}

// asText reads every field as a report does (AsString); otherwise only the
// stored values are touched, which leaves out the platform's text formatting.
size_t ReadAll(bool uni, int64_t& rows, bool asText = true) {
  TQuery q(nullptr);
  q.SetDatabaseName("PGBENCH");
  q.SetUniDirectional(uni);
  q.SQL()->SetText(Select);
  q.Open();
  size_t bytes = 0;
  rows = 0;
  const int n = q.FieldCount();
  for (; !q.Eof(); q.Next()) {
    for (int i = 0; i < n; ++i) {
      if (asText) bytes += q.Fields()[i]->AsString().size();
      else bytes += q.Fields()[i]->Value().Bytes.size() + size_t(q.Fields()[i]->Value().Kind);
    }
    ++rows;
  }
  return bytes;
}

void BM_Query(benchmark::State& state) {
  Cluster();
  bool uni = state.range(0) != 0;
  for (auto _ : state) {
    int64_t rows = 0;
    benchmark::DoNotOptimize(ReadAll(uni, rows));
    state.counters["rows"] = double(rows);
  }
  state.SetLabel(uni ? "UniDirectional" : "bidirectional");
}

void BM_QueryValues(benchmark::State& state) {
  Cluster();
  for (auto _ : state) {
    int64_t rows = 0;
    benchmark::DoNotOptimize(ReadAll(true, rows, false));
    state.counters["rows"] = double(rows);
  }
  state.SetLabel("UniDirectional, stored values");
}

BENCHMARK(BM_LibpqSingleRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibpqWholeResult)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Query)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryValues)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  FormatSettings().DateSeparator = '.';
  if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
    Cluster();  // made before the measured read
    struct rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    int64_t rows = 0;
    ReadAll(std::strcmp(argv[2], "uni") == 0, rows);
    getrusage(RUSAGE_SELF, &after);
    std::printf("rows %lld  %s  peak RSS %ld KiB (before the read %ld KiB)\n", static_cast<long long>(rows), argv[2],
                after.ru_maxrss, before.ru_maxrss);
    Session().Close();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Session().Close();
  return 0;
}
