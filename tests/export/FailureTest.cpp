// Exports that cannot be written: a full disk and a read-only folder must end
// the export with an error and leave no partial file, never a crash.
#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExportTestSupport.h"

using namespace exporttest;

namespace {

using TMaker = std::function<std::unique_ptr<TExtraFilter>(const AnsiString&)>;

struct TWriterCase {
  const char* Name;
  const char* File;
  TMaker Make;
};

template <class F> TMaker Maker() {
  return [](const AnsiString& n) -> std::unique_ptr<TExtraFilter> { return std::make_unique<F>(n); };
}

const TWriterCase Writers[] = {
    {"WK1", "out.wk1", Maker<TWK1Filter>()},   {"WQ1", "out.wq1", Maker<TWQ1Filter>()},
    {"XLS", "out.xls", Maker<TXLSFilter>()},   {"BMP", "out.bmp", Maker<TBMPFilter>()},
    {"JPEG", "out.jpg", Maker<TJPEGFilter>()}, {"RTF", "out.rtf", Maker<TRTFFilter>()},
    {"HTML", "out.htm", Maker<THTMLFilter>()}, {"CSS2", "out.htm", Maker<TCSS2Filter>()},
    {"PDF", "out.pdf", Maker<TPDFFilter>()},
};

// A document of pages x rows of texts; enough pages overflow every buffer.
std::vector<TPage> Document(TFont* font, int pages, int rows) {
  std::vector<TPage> doc;
  doc.resize(size_t(pages));
  for (int p = 0; p < pages; ++p)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c) {
        AnsiString text = "page " + IntToStr(p) + " row " + IntToStr(r) + " column " + IntToStr(c);
        doc[size_t(p)].push_back({200.0 + 500 * c, 100.0 + 60 * r, font, text});
      }
  return doc;
}

// Runs an export in a child process. The exit status is 3 when the export
// raised an error, 0 when it claimed success, and -1 when the child died
// (a destructor that throws ends the program).
int ChildExportStatus(const std::function<void()>& prepare, const std::function<void()>& run) {
  pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    prepare();
    try {
      run();
    } catch (const Exception&) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FailureTest : public ::testing::Test {
protected:
  void SetUp() override { MeasureText(*Font, "warm"); }  // fonts are loaded before the fork
  TTempDir Dir;
  std::unique_ptr<TFont> Font = MakeFont();
};

// A file system that takes only a few bytes: the small document fails when
// the file is closed, the large one while it is written.
TEST_F(FailureTest, AFullDiskFailsTheExportAndLeavesNoFile) {
  for (const TWriterCase& w : Writers) {
    for (int pages : {1, 12}) {
      SCOPED_TRACE(std::string(w.Name) + ", pages " + std::to_string(pages));
      fs::path folder = Dir.Path / (std::string(w.Name) + std::to_string(pages));
      fs::create_directories(folder);
      std::vector<TPage> doc = Document(Font.get(), pages, pages == 1 ? 2 : 40);
      int status = ChildExportStatus(
          [] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit rl{16, 16};
            setrlimit(RLIMIT_FSIZE, &rl);
          },
          [&] {
            auto f = w.Make((folder / w.File).string());
            f->Start(2100, 2970, nullptr);
            for (const TPage& page : doc) {
              f->NewPage();
              for (const TText& t : page) f->TextOut(t.X, t.Y, t.Font, t.Background, t.Alignment, t.Text);
              f->EndPage();
            }
            try {
              f->Finish();
            } catch (const Exception&) {
              if (f->Active()) _exit(5);  // a failed finish still ends the export
              throw;
            }
          });
      EXPECT_EQ(status, 3) << "the export must fail with an error";
      EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
    }
  }
}

// The engine gives up after a page (a script error, say) while the disk is
// full: destroying the unfinished writer must neither raise nor leave a file.
TEST_F(FailureTest, AnExportAbandonedOnAFullDiskIsReleasedQuietly) {
  for (const TWriterCase& w : Writers) {
    SCOPED_TRACE(w.Name);
    fs::path folder = Dir.Path / w.Name;
    fs::create_directories(folder);
    int status = ChildExportStatus(
        [] {
          signal(SIGXFSZ, SIG_IGN);
          rlimit rl{16, 16};
          setrlimit(RLIMIT_FSIZE, &rl);
        },
        [&] {
          auto f = w.Make((folder / w.File).string());
          f->Start(2100, 2970, nullptr);
          f->NewPage();
          f->TextOut(100, 100, Font.get(), clWhite, eaLeft, "x");
          try {
            f->EndPage();
          } catch (const Exception&) {
            // the page writers notice the full disk here already
          }
          throw Exception("the engine stopped");
        });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  }
}

// Without room the same exports succeed: the failures above are the disk's.
TEST_F(FailureTest, TheSameExportsSucceedWithRoom) {
  for (const TWriterCase& w : Writers) {
    SCOPED_TRACE(w.Name);
    fs::path folder = Dir.Path / w.Name;
    fs::create_directories(folder);
    std::vector<TPage> doc = Document(Font.get(), 1, 2);
    int status = ChildExportStatus([] {}, [&] {
      auto f = w.Make((folder / w.File).string());
      RunExport(*f, doc);
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(FilesIn(folder).empty());
  }
}

// The folder cannot take the output file. Root may write anywhere, so the
// child gives up its rights first.
TEST_F(FailureTest, AReadOnlyFolderFailsTheStartAndCreatesNothing) {
  fs::path folder = Dir.Path / "readonly";
  fs::create_directories(folder);
  fs::permissions(Dir.Path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  for (const TWriterCase& w : Writers) {
    SCOPED_TRACE(w.Name);
    int status = ChildExportStatus(
        [] {
          if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
        },
        [&] {
          auto f = w.Make((folder / w.File).string());
          RunExport(*f, Document(Font.get(), 1, 2));
        });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
  }
  fs::permissions(folder, fs::perms::owner_all);
}

}  // namespace
