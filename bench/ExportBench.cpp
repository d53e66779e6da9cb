// Throughput of every export writer for a document of 50 texts a page, text
// measurement included, and the peak memory of the PDF writer.
//   ExportBench --benchmark_filter=Writer
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include "PageRaster.h"
#include "TXtraFil.h"

namespace {

namespace fs = std::filesystem;

template <class F> void RunDocument(const std::string& file, int pages, std::vector<std::unique_ptr<TFont>>& fonts) {
  F filter(file);
  filter.Start(2100, 2970, fonts[0].get());
  for (int p = 0; p < pages; ++p) {
    filter.NewPage();
    for (int i = 0; i < 50; ++i) {
      // Ten rows of five columns, arriving column by column.
      int row = i % 10, col = i / 10;
      filter.TextOut(100 + col * 380, 100 + row * 250, fonts[size_t(i % 3)].get(), i % 7 ? clWhite : clSilver,
                     TExportAlignment(i % 3), "Item " + IntToStr(p) + "/" + IntToStr(i) + " (x)");
    }
    filter.EndPage();
  }
  filter.Finish();
}

std::vector<std::unique_ptr<TFont>> Fonts() {
  std::vector<std::unique_ptr<TFont>> fonts;
  for (const char* name : {"Arial", "Times New Roman", "Courier New"}) {
    auto f = std::make_unique<TFont>();
    f->SetName(name);
    f->SetSize(10);
    fonts.push_back(std::move(f));
  }
  fonts[1]->SetStyle(TFontStyles() << fsBold);
  fonts[2]->SetColor(clRed);
  return fonts;
}

template <class F> void Writer(benchmark::State& state, const char* ext) {
  fs::path dir = fs::temp_directory_path() / "vorda-export-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto fonts = Fonts();
  int pages = int(state.range(0));
  for (auto _ : state) RunDocument<F>((dir / (std::string("out.") + ext)).string(), pages, fonts);
  state.SetItemsProcessed(state.iterations() * pages * 50);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024;
  fs::remove_all(dir);
}

}  // namespace

// Rates are by wall clock: creating and writing the files is part of the work.
#define WRITER_BENCH(F, ext)                                      \
  void BM_##F(benchmark::State& state) { Writer<F>(state, ext); } \
  BENCHMARK(BM_##F)->UseRealTime()

void BM_TBMPFilter24(benchmark::State& state) {
  ExtraOptions().BMP.PixelFormat = ipf24Bit;
  Writer<TBMPFilter>(state, "bmp");
  ExtraOptions().BMP.PixelFormat = ipf8Bit;
}

WRITER_BENCH(TWK1Filter, "wk1")->Arg(1000)->Unit(benchmark::kMillisecond);
WRITER_BENCH(TWQ1Filter, "wq1")->Arg(1000)->Unit(benchmark::kMillisecond);
WRITER_BENCH(TXLSFilter, "xls")->Arg(1000)->Unit(benchmark::kMillisecond);
WRITER_BENCH(TRTFFilter, "rtf")->Arg(1000)->Unit(benchmark::kMillisecond);
WRITER_BENCH(THTMLFilter, "htm")->Arg(1000)->Unit(benchmark::kMillisecond);
WRITER_BENCH(TCSS2Filter, "htm")->Arg(1000)->Unit(benchmark::kMillisecond);
// Run alone for the memory figure: the peak of the process is what is shown.
WRITER_BENCH(TPDFFilter, "pdf")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
// Every page is one image file (0.9 MB as an 8-bit bitmap, 2.7 MB at 24 bits),
// so these take a few runs only.
WRITER_BENCH(TBMPFilter, "bmp")->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TBMPFilter24)->UseRealTime()->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond);
WRITER_BENCH(TJPEGFilter, "jpg")->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The floor under the image writers: saving one blank A4 page at 96 pixels
// per inch, with nothing drawn, per page. Like an export, the pages go to
// a thousand different files: rewriting one file is cheaper than filling
// new ones.
void BM_BlankPageImage(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / "vorda-export-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  TPageRaster page;
  page.Resize(793, 1122);
  int kind = int(state.range(0));
  int n = 0;
  for (auto _ : state) {
    std::string file = (dir / ("IMG" + IntToStr(n++ % 1000) + (kind == 2 ? ".jpg" : ".bmp"))).string();
    bool saved = kind == 2 ? WriteJPEGFile(file, page) : WriteBMPFile(file, page, kind == 0);
    if (!saved) state.SkipWithError("cannot write");
  }
  state.SetLabel(kind == 0 ? "8-bit bitmap" : kind == 1 ? "24-bit bitmap" : "JPEG");
  fs::remove_all(dir);
}
BENCHMARK(BM_BlankPageImage)->UseRealTime()->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
