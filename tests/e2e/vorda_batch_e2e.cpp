// vorda REPORT.rp --pdf/--export/--print: the sample report pairs rendered as a
// process, their pages read back with pdftotext and checked against the same
// sums computed by SQL on the sample database; --set, --safe and the failures.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "CommandOutput.h"
#include "VordaProcess.h"

namespace {

// NUM(value, 2) of the script: two decimals after a comma, blanks between thousands.
std::string Num(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  size_t point = text.find('.');
  // The decimal point becomes a comma.
  text[point] = ',';
  const size_t q = point + 1;  // 1-based position of the comma
  // Each insertion adds a blank three digits further left, the second at a lower index, so the
  // first stays in place. For 1234567.89, q is 8: a blank goes at index 4, then another at index
  // 1, giving "1 234 567,89".
  if (q > 4) text.insert(q - 4, " ");
  if (q > 7) text.insert(q - 7, " ");
  return text;
}

// Rows of a query on the sample database, every value as text.
using TRows = std::vector<std::vector<std::string>>;
// An in-memory database with the sample's customers.db and orders.db attached under the names
// customers_file and orders_file. A query that fails to prepare returns no rows, and SQL NULL
// values come back as "".
TRows Sql(const std::string& sql) {
  sqlite3* db = nullptr;
  TRows rows;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return rows;
  for (const char* table : {"customers", "orders"}) {
    const std::string attach =
        std::string("attach database '") + SAMPLE_DB + "/" + table + ".db' as " + table + "_file";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* text = sqlite3_column_text(st, i);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// An empty string, which is how Sql returns NULL, counts as 0.
double Number(const std::string& text) { return text.empty() ? 0.0 : std::stod(text); }

class VordaBatch : public VordaProcessTest {
protected:
  // The sample pair copied into the test's folder, so that it can be changed.
  std::string CopySample(const std::string& name) {
    // Both the .rp report and its .pr program are copied, and any earlier copy is overwritten.
    for (const char* ext : {".rp", ".pr"})
      std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/" + name + ext, Dir / (name + ext),
                                 std::filesystem::copy_options::overwrite_existing);
    return (Dir / (name + ".rp")).string();
  }
  static std::string Sample(const std::string& name) { return std::string(SAMPLES_DIR) + "/" + name + ".rp"; }
  std::string Out(const std::string& name) const { return (Dir / name).string(); }
  std::string PdfText(const std::string& pdf) { return CommandOutput("pdftotext " + Quoted(pdf) + " -"); }
  // Returns -1 when pdfinfo prints no "Pages:" line; otherwise std::stoi skips the blanks before
  // the count.
  int PdfPages(const std::string& pdf) {
    const std::string info = CommandOutput("pdfinfo " + Quoted(pdf));
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  }
  void ExpectShows(const std::string& text, const std::string& part, const std::string& where) {
    EXPECT_NE(text.find(part), std::string::npos) << where << " lacks «" << part << "»:\n" << text;
  }

  // The customer list's checks for the customers whose country matches like.
  void CheckCustomers(const std::string& text, const std::string& like) {
    // With like "%", every country matches and all customers are checked.
    const std::string where = " where COUNTRY like '" + like + "'";
    for (const auto& row : Sql("select COMPANY, CITY from customers_file.customers" + where)) {
      ExpectShows(text, row[0], "customers");
      ExpectShows(text, row[1], "customers");
    }
    // SQLite's total() gives 0.0 rather than NULL for a group with no credit, and Num then prints
    // "0,00".
    for (const auto& row : Sql("select COUNTRY, count(*), total(CREDIT) from customers_file.customers" + where +
                               " group by COUNTRY")) {
      ExpectShows(text, row[0] + ", customers: " + row[1], "customers");
      ExpectShows(text, Num(Number(row[2])), "customers");
    }
    // One row always comes back, holding the count and the total over every matching customer.
    const auto total = Sql("select count(*), total(CREDIT) from customers_file.customers" + where);
    ExpectShows(text, "All countries, customers: " + total[0][0], "customers");
    ExpectShows(text, Num(Number(total[0][1])), "customers");
  }
};

TEST_F(VordaBatch, EverySampleRendersItsDataAndTotals) {
  struct Case {
    std::string Name;
    std::function<void(const std::string& text)> Check;
  };
  const std::vector<Case> samples = {
      {"customers", [this](const std::string& text) { CheckCustomers(text, "%"); }},
      {"orders",
       [this](const std::string& text) {
         // The join keeps only customers who have orders. Each one's name, order count and two
         // sums must appear in the pages.
         for (const auto& row : Sql("select c.COMPANY, count(*), total(o.ITEMSTOTAL), total(o.AMOUNTPAID) "
                                    "from customers_file.customers c join orders_file.orders o using (CUSTNO) "
                                    "group by c.CUSTNO")) {
           ExpectShows(text, row[0], "orders");
           ExpectShows(text, "Orders: " + row[1], "orders");
           ExpectShows(text, Num(Number(row[2])), "orders");
           ExpectShows(text, Num(Number(row[3])), "orders");
         }
         for (const auto& row : Sql("select ORDERNO from orders_file.orders")) ExpectShows(text, row[0], "orders");
         const auto all = Sql("select count(*), total(ITEMSTOTAL), total(AMOUNTPAID) from orders_file.orders");
         ExpectShows(text, "All customers, orders: " + all[0][0], "orders");
         ExpectShows(text, Num(Number(all[0][1])), "orders");
         // The amount still owed is the sum of ITEMSTOTAL minus the sum of AMOUNTPAID, formatted
         // the way the script's NUM formats it.
         ExpectShows(text, "Still to be paid: " + Num(Number(all[0][1]) - Number(all[0][2])), "orders");
       }},
      {"credit-chart",
       [this](const std::string& text) {
         for (const auto& row : Sql("select COUNTRY, count(*), total(CREDIT) from customers_file.customers "
                                    "group by COUNTRY"))
           ExpectShows(text, row[0], "credit-chart");
         const auto total = Sql("select count(*), total(CREDIT) from customers_file.customers");
         ExpectShows(text, Num(Number(total[0][1])), "credit-chart");
       }},
  };
  for (const Case& sample : samples) {
    const std::string pdf = Out(sample.Name + ".pdf");
    // Every sample is rendered straight from SAMPLES_DIR; a nonzero exit stops the test and shows
    // standard error.
    const TRun run = Vorda({Sample(sample.Name), "--pdf", pdf});
    ASSERT_EQ(run.ExitCode, 0) << sample.Name << ": " << run.Err;
    EXPECT_EQ(run.Err, "") << sample.Name;
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 1) << sample.Name;
    const std::string text = PdfText(pdf);
    sample.Check(text);
    ExpectShows(text, "Page 1", sample.Name);
    // Only the customer list is checked for the total page count in its footer.
    if (sample.Name == "customers") ExpectShows(text, "Page 1 of " + std::to_string(pages), sample.Name);
  }
  // The chart is drawn into the page as a picture.
  const std::string images = CommandOutput("pdfimages -list " + Quoted(Out("credit-chart.pdf")));
  EXPECT_NE(images.find("image"), std::string::npos) << images;
}

TEST_F(VordaBatch, ExportWritersAreChosenByExtensionOrName) {
  const std::vector<std::string> extensions = {"pdf", "xls", "wk1", "wq1", "rtf", "htm", "html",
                                               "bmp", "jpg", "txt", "csv", "qrp"};
  for (const std::string& ext : extensions) {
    const TRun run = Vorda({Sample("customers"), "--export", Out("customers." + ext)});
    EXPECT_EQ(run.ExitCode, 0) << ext << ": " << run.Err;
    // The writers of one file per page name them after the output file.
    const bool perPage = ext == "htm" || ext == "bmp" || ext == "jpg";
    const std::string file = Out(perPage ? "customers0001." + ext : "customers." + ext);
    EXPECT_TRUE(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0) << file;
  }
  // The text writer shows the program's totals as the pages do.
  std::ifstream in(Out("customers.txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ExpectShows(text, "All countries, customers: " + Sql("select count(*) from customers_file.customers")[0][0],
              "customers.txt");
  // By name: the CSS2 writer into a file whose extension names none.
  const TRun css = Vorda({Sample("customers"), "--export", Out("styled.page"), "--filter", "CSS2 File"});
  EXPECT_EQ(css.ExitCode, 0) << css.Err;
  EXPECT_TRUE(std::filesystem::exists(Out("styled0001.page")));
  // Unknown extension or name: exit 1, a message, nothing written.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{Sample("customers"), "--export", Out("x.nowriter")},
        std::vector<std::string>{Sample("customers"), "--export", Out("x.pdf"), "--filter", "No Such Writer"}}) {
    const TRun bad = Vorda(args);
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_NE(bad.Err.find("vorda: no export"), std::string::npos) << bad.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(Out("x.nowriter")));
  EXPECT_FALSE(std::filesystem::exists(Out("x.pdf")));
}

TEST_F(VordaBatch, SetChangesWhatASamplePrints) {
  // --set supplies the value for COUNTRY, so only French customers are printed.
  const TRun run = Vorda({Sample("customers"), "--pdf", Out("france.pdf"), "--set", "COUNTRY=France"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string text = PdfText(Out("france.pdf"));
  CheckCustomers(text, "France");
  // No company from another country may appear in the text.
  for (const auto& row : Sql("select COMPANY from customers_file.customers where COUNTRY <> 'France'"))
    EXPECT_EQ(text.find(row[0]), std::string::npos) << row[0] << " is not in France";

  // A name the script would not take: exit 1 with the reason, nothing written.
  for (const char* bad : {"1X=a", "A B=c", "Q1.SQL=x", "=x"}) {
    const TRun refused = Vorda({Sample("customers"), "--pdf", Out("bad.pdf"), "--set", bad});
    EXPECT_EQ(refused.ExitCode, 1) << bad;
    EXPECT_NE(refused.Err.find("vorda: --set "), std::string::npos) << bad << ": " << refused.Err;
    EXPECT_FALSE(std::filesystem::exists(Out("bad.pdf"))) << bad;
  }
  // The program's messages go to standard output, as with --run.
  const std::string copy = CopySample("customers");
  {
    const std::string program = (Dir / "customers.pr").string();
    std::ifstream in(program, std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), {});
    // The SHOWMESSAGE line is inserted just before the line holding "  Q1.PARAMSTRING" in the
    // copied program.
    const size_t at = source.find("  Q1.PARAMSTRING");
    ASSERT_NE(at, std::string::npos);
    source.insert(at, "  SHOWMESSAGE('Listing ' + FILTER);\r\n");
    std::ofstream(program, std::ios::binary) << source;
  }
  const TRun told = Vorda({copy, "--pdf", Out("told.pdf"), "--set", "COUNTRY=Malta"});
  EXPECT_EQ(told.ExitCode, 0) << told.Err;
  EXPECT_EQ(told.Out, "Listing Malta\n");

  // --run takes the same options.
  const std::string program = Program("show.pr", "Procedure Main;\r\nbegin\r\n SHOWMESSAGE(GREETING);\r\nend;\r\n");
  const TRun shown = Vorda({"--run", program, "--set", "GREETING=hello there"});
  EXPECT_EQ(shown.ExitCode, 0) << shown.Err;
  EXPECT_EQ(shown.Out, "hello there\n");
}

// File names travel from the command line (UTF-8) through the code page back
// to the file system: letters beyond ASCII must reach the same files.
TEST_F(VordaBatch, PathsWithNonAsciiLettersWork) {
  // The folder and file names contain UTF-8 bytes beyond ASCII, taken as they stand.
  const std::filesystem::path folder = Dir / "B\xC3\xBCro";
  std::filesystem::create_directories(folder);
  const std::string program = (folder / "pr\xC3\xB6g.pr").string();
  std::ofstream(program, std::ios::binary) << "Procedure Main;\r\nbegin\r\n SHOWMESSAGE('ran');\r\nend;\r\n";
  const TRun check = Vorda({"--check", program});
  EXPECT_EQ(check.ExitCode, 0) << check.Err;
  const TRun run = Vorda({"--run", program});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "ran\n");

  const std::string report = (folder / "K\xC3\xBCnden.rp").string();
  for (const char* ext : {".rp", ".pr"})
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/customers" + ext, folder / (std::string("K\xC3\xBCnden") + ext));
  // The string literal is split in two because a \x escape keeps reading hex digits, and 'b' is
  // one; without the split, the escape would swallow the next letter.
  const std::string pdf = (folder / "\xC3\x9C" "bersicht.pdf").string();
  const TRun rendered = Vorda({report, "--pdf", pdf, "--set", "COUNTRY=France"});
  ASSERT_EQ(rendered.ExitCode, 0) << rendered.Err;
  EXPECT_EQ(rendered.Err, "");
  CheckCustomers(PdfText(pdf), "France");
  const std::string csv = (folder / "Liste-\xC3\xA4.csv").string();
  // The CSV export goes into the same folder, so the non-ASCII path must work for export as well
  // as for PDF.
  const TRun exported = Vorda({report, "--export", csv});
  EXPECT_EQ(exported.ExitCode, 0) << exported.Err;
  EXPECT_TRUE(std::filesystem::exists(csv) && std::filesystem::file_size(csv) > 0);
}

TEST_F(VordaBatch, FailuresExitWithAMessageAndWriteNothing) {
  // A damaged report file: its program is fine.
  const std::string damaged = CopySample("customers");
  {
    std::ifstream in(damaged, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The first half of the report is kept and a broken object line is appended; the .pr copy
    // stays intact.
    std::ofstream(damaged, std::ios::binary) << text.substr(0, text.size() / 2) << "\r\n  object ???\r\n";
  }
  // A failing SQL text.
  std::filesystem::create_directories(Dir / "sql");
  std::string failing;
  {
    const std::string copy = CopySample("orders");
    std::ifstream in(copy, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find("from customers");
    ASSERT_NE(at, std::string::npos);
    // The 14 characters of "from customers" are replaced, so the report's SQL names a table that
    // does not exist.
    text.replace(at, 14, "from nosuchtable");
    failing = (Dir / "sql" / "orders.rp").string();
    std::ofstream(failing, std::ios::binary) << text;
    // The report's program is copied next to the changed report in the sql folder.
    std::filesystem::copy_file(Dir / "orders.pr", Dir / "sql" / "orders.pr");
  }
  struct Case {
    std::string Report, Message;
  };
  const std::vector<Case> cases = {
      {damaged, "vorda: cannot load the report"},
      {failing, "nosuchtable"},
      {Out("absent.rp"), "absent.rp file not exists"},
  };
  // A printer that does not exist.
  const TRun print = Vorda({Sample("orders"), "--print", "--printer", "NoSuchPrinter"});
  EXPECT_EQ(print.ExitCode, 1);
  EXPECT_NE(print.Err.find("vorda: Printer not found: NoSuchPrinter"), std::string::npos) << print.Err;
  // Each broken report is tried with both --pdf and --export, and neither may leave an output
  // file.
  for (const Case& c : cases) {
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"--pdf", Out("out.pdf")}, std::vector<std::string>{"--export", Out("out.csv")}}) {
      std::vector<std::string> args{c.Report};
      args.insert(args.end(), output.begin(), output.end());
      const TRun run = Vorda(args);
      EXPECT_EQ(run.ExitCode, 1) << c.Report;
      EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Report << ": " << run.Err;
      EXPECT_FALSE(std::filesystem::exists(output[1])) << c.Report;
    }
  }
}

TEST_F(VordaBatch, CommandLineMistakesAreUsageErrors) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::string report = Sample("customers");
  // Every one of these is a usage error: exit 2, the specific message, and the usage line.
  const std::vector<Case> cases = {
      {{report}, "give an output"},
      {{report, "--pdf"}, "--pdf needs a value"},
      {{report, "--pdf", Out("a.pdf"), "--export", Out("a.csv")}, "give one of --pdf, --export and --print"},
      {{report, "--pdf", Out("a.pdf"), "--filter", "CSS2 File"}, "--filter goes with --export"},
      {{report, "--export", Out("a.csv"), "--printer", "P"}, "--printer goes with --print"},
      {{report, "--pdf", Out("a.pdf"), "--set", "NOVALUE"}, "--set needs NAME=VALUE"},
      {{report, "--pdf", Out("a.pdf"), "--bogus"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    const TRun run = Vorda(c.Args);
    EXPECT_EQ(run.ExitCode, 2) << c.Message;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("usage: vorda"), std::string::npos) << run.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(Out("a.pdf")));
  EXPECT_FALSE(std::filesystem::exists(Out("a.csv")));
}

TEST_F(VordaBatch, SafeRefusesAProgramThatWritesAFile) {
  const std::string report = CopySample("orders");
  const std::string made = Out("made.txt");
  {
    const std::string program = (Dir / "orders.pr").string();
    std::ifstream in(program, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // CREATEFILE is placed before the first "end;" in the program, so it runs while the report is
    // produced.
    const size_t at = text.find("end;");
    text.insert(at, "  CREATEFILE('" + made + "');\r\n");
    std::ofstream(program, std::ios::binary) << text;
  }
  // Under --safe, CREATEFILE stops the run with exit 1: neither made.txt nor the PDF is written.
  const TRun safe = Vorda({report, "--pdf", Out("safe.pdf"), "--safe"});
  EXPECT_EQ(safe.ExitCode, 1);
  EXPECT_NE(safe.Err.find("CREATEFILE is not allowed in safe mode"), std::string::npos) << safe.Err;
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_FALSE(std::filesystem::exists(Out("safe.pdf")));
  // Without --safe the same pair makes the file and its pages.
  const TRun open = Vorda({report, "--pdf", Out("open.pdf")});
  EXPECT_EQ(open.ExitCode, 0) << open.Err;
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::exists(Out("open.pdf")));
}

}  // namespace
