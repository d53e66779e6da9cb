// Report engine throughput on a 100,000-row list with five labels per
// detail band: into the page model, through the PDF export writer, and
// printed to a full PDF; and the peak memory of preparing it.
//   ReportBench                      the three timings (rows/s counters)
//   ReportBench --memory [prepare|export|print]   peak memory of one run
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "DBTables.h"
#include "QRExportDriver.h"
#include "QuickRpt.h"
#include "TXtraFil.h"

namespace {

namespace fs = std::filesystem;
// Drives both the generated table size and the rows/s counter, so the two always agree.
constexpr int Rows = 100000;

// Computed once per process; the process id in the folder name keeps parallel runs apart, and main
// removes the folder at the end.
fs::path Dir() {
  static fs::path dir = fs::temp_directory_path() / ("report-bench-" + std::to_string(::getpid()));
  return dir;
}

void MakeData() {
  fs::create_directories(Dir());
  const std::string file = (Dir() / "list.db").string();
  // The database is built once per run; every later benchmark, and the memory mode, reuses the
  // same file.
  if (fs::exists(file)) return;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The recursive CTE yields n from 1 to Rows; for n = 98 the row is 'Customer 98', 'City 1' (98 %
  // 97), amount 122.5 and a day 98 days after the base date.
  const std::string sql =
      "create table list (N INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(20), AMOUNT FLOAT, DAY DATE);"
      "with recursive c(n) as (select 1 union all select n+1 from c where n < " +
      std::to_string(Rows) +
      ") insert into list select n, 'Customer ' || n, 'City ' || (n % 97), n * 1.25, "
      "date('2020-01-01', '+' || (n % 1000) || ' days') from c;";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The report: page header, a detail of five DB texts, page footer.
struct TListReport {
  // Every component created below has Form as its owner, so all of them live exactly as long as
  // this report.
  TComponent Form{nullptr};
  TQuickRep* Report = nullptr;
  TListReport() {
    auto* q = new TQuery(&Form);
    q->SetName("Q1");
    q->SetDatabaseName(Dir().string() + "/");
    q->SQL()->SetText("select * from list order by N");
    Report = new TQuickRep(&Form);
    Report->SetDataSet(q);
    auto band = [&](TQRBandType type, int height) {
      auto* b = new TQRBand(&Form);
      b->SetBandType(type);
      b->SetParent(Report);
      b->SetHeight(height);
      return b;
    };
    auto* header = band(rbPageHeader, 30);
    auto* title = new TQRLabel(&Form);
    title->SetParent(header);
    title->SetCaption("Customer list");
    // Each detail band prints one record, so a prepare walks all Rows records of the ordered
    // query.
    auto* detail = band(rbDetail, 18);
    const char* fields[] = {"N", "NAME", "CITY", "AMOUNT", "DAY"};
    for (int i = 0; i < 5; ++i) {
      auto* t = new TQRDBText(&Form);
      t->SetParent(detail);
      t->SetDataSet(q);
      t->SetDataField(fields[i]);
      // Labels as they come (AutoSize on); the amount right-aligned.
      t->SetLeft(i * 150);
      t->SetWidth(140);
      if (i == 3) t->SetAlignment(taRightJustify);
    }
    auto* footer = band(rbPageFooter, 25);
    auto* page = new TQRLabel(&Form);
    page->SetParent(footer);
    // The handler captures this and reads the page number when each footer is printed, so a
    // TListReport must stay where it was built and never be copied or moved.
    page->OnPrint = [this](TObject*, AnsiString& v) { v = "Page " + IntToStr(Report->PageNumber()); };
  }
};

void Prepare(TListReport& r) { r.Report->Prepare(); }
void ExportPdf(TListReport& r) {
  // Export needs a prepared page model first; the filter then writes those pages without printing
  // them again.
  r.Report->Prepare();
  TPDFFilter filter((Dir() / "export.pdf").string());
  QRExportPages(r.Report->Pages(), filter, r.Report->Font());
}
void PrintPdf(TListReport& r) { r.Report->PrintToPDF((Dir() / "print.pdf").string()); }

// Each benchmark builds its own report; the untimed prepare below keeps one-time costs out of the
// first timed iteration.
template <void (*Step)(TListReport&)> void BM_Report(benchmark::State& state) {
  MakeData();
  TListReport report;
  report.Report->Prepare();  // warm: database file cached, fonts loaded
  for (auto _ : state) Step(report);
  // kIsRate divides by elapsed time: 3 iterations of 100,000 rows taking 2 seconds give 150,000
  // rows/s.
  state.counters["rows/s"] = benchmark::Counter(double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
  // Page count and model size come from the page model as the last timed iteration left it.
  state.counters["pages"] = report.Report->Pages().PageCount();
  state.counters["model MB"] = double(report.Report->Pages().MemoryUsed()) / 1e6;
}
// Fixed iteration counts stop the library from repeating runs that each take a long time.
BENCHMARK(BM_Report<Prepare>)->Name("PrepareIntoPageModel")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Report<ExportPdf>)->Name("PrepareAndPdfExportWriter")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Report<PrintPdf>)->Name("PrintToFullPdf")->Unit(benchmark::kMillisecond)->Iterations(1);

int Memory(const char* what) {
  MakeData();
  TListReport report;
  // Any argument other than "export" or "print" measures a plain prepare.
  if (!std::strcmp(what, "export")) ExportPdf(report);
  else if (!std::strcmp(what, "print")) PrintPdf(report);
  else Prepare(report);
  rusage u{};
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives whole megabytes, truncated
  // (1,500 KB shows as 1 MB).
  getrusage(RUSAGE_SELF, &u);
  std::cout << what << ": " << report.Report->Pages().PageCount() << " pages, peak memory " << u.ru_maxrss / 1024
            << " MB" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterQuickRepClasses();
  int rc = 0;
  // The memory mode applies only when "--memory" is the first argument; a missing second argument
  // means "prepare".
  if (argc >= 2 && !std::strcmp(argv[1], "--memory")) {
    rc = Memory(argc >= 3 ? argv[2] : "prepare");
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  // The session is closed before the folder holding its database file is removed.
  Session().Close();
  fs::remove_all(Dir());
  return rc;
}
