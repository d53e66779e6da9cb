// Developer tool: builds the sample report pairs of samples/ in code and saves
// them as the designer would (report form file and program), so that they stay
// in the current file format. Run once after a format change:
//   vorda-make-samples samples
// With --big DIR it writes the benchmark's report over the table "big" instead.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "DesignKinds.h"
#include "QRChart.h"
#include "ReportDocument.h"
#include "Chart.h"

namespace {

// Holds the form and report of a freshly reset document. Each helper creates a component owned by
// the form, usually named through FirstFreeName, and parents it to the given band or report.
class TBuilder {
public:
  explicit TBuilder(TReportDocument& document) : Form(document.Form()) {
    // The report is reset before Report is read. The band loop below runs from the last index
    // down, so deleting a component never shifts one not yet visited.
    document.NewReport(true);
    Report = Form.Report();
    // The default bands make way for the sample's own, named for what they print.
    for (int i = Form.ComponentCount() - 1; i >= 0; --i)
      if (dynamic_cast<TQRCustomBand*>(Form.Components(i))) Form.DeleteComponent(Form.Components(i));
  }

  TQuery* Query(int n, const char* sql) {
    // The query is given the sample database and its SQL. Big later replaces the database name
    // with its data folder.
    TQuery* q = Form.Query(n);
    q->SetDatabaseName("VORDASAMPLE");
    q->SQL()->SetText(sql);
    return q;
  }

  // B is TQRBand unless a caller asks for TQRGroup or TQRSubDetail. The band is named, parented to
  // the report and sized only; its type is set by the overload below.
  template <class B = TQRBand> B* Band(const char* name, int height) {
    auto* band = new B(&Form);  // freed by the form
    band->SetName(name);
    band->SetParent(Report);
    band->SetHeight(height);
    return band;
  }
  TQRBand* Band(const char* name, TQRBandType type, int height) {
    TQRBand* band = Band<TQRBand>(name, height);
    band->SetBandType(type);
    return band;
  }

  TAQRLabel* Label(TWinControl* band, const char* caption, int left, int top, int width,
                   TAlignment alignment = taLeftJustify, bool bold = false) {
    auto* label = new TAQRLabel(&Form);  // freed by the form
    label->SetName(Form.FirstFreeName("qrLabel"));
    label->SetParent(band);
    // Auto-size is turned off so the label keeps the fixed width and the height of 17 set below.
    label->SetAutoSize(false);
    // Cells of one line: no text is measured for breaking it.
    label->SetWordWrap(false);
    label->SetBounds(left, top, width, 17);
    label->SetAlignment(alignment);
    label->SetCaption(caption);
    if (bold) label->Font()->SetStyle({fsBold});
    return label;
  }

  void Line(TWinControl* band, int top) {
    auto* line = new TAQRShape(&Form);  // freed by the form
    line->SetName(Form.FirstFreeName("qrShape"));
    line->SetParent(band);
    line->SetShape(qrsHorLine);
    // The line spans 0..756, the same width the full-width labels use.
    line->SetBounds(0, top, 756, 6);
  }

  // The page header with the report's name, the footer with "Page n of m"
  // (m counted by the program's first pass) or "Page n".
  void PageBands(const char* title, bool pageCount) {
    // Both bands are 24 high. The right-aligned labels at 456 with width 300 end at 756, the
    // line's width.
    TQRBand* header = Band("PageHeader", rbPageHeader, 24);
    Label(header, title, 0, 2, 400);
    Label(header, "Sample database", 456, 2, 300, taRightJustify);
    Line(header, 19);
    TQRBand* footer = Band("PageFooter", rbPageFooter, 24);
    Line(footer, 0);
    // The footer template uses PAGES only when pageCount is set. In the customers sample, MAIN
    // fills PAGES from its first pass.
    Label(footer, pageCount ? "Page {{ QuickRep1.PageNumber }} of {{ PAGES }}" : "Page {{ QuickRep1.PageNumber }}",
          456, 5, 300, taRightJustify);
  }

  TAQRLabel* Title(const char* text) {
    TQRBand* title = Band("Title", rbTitle, 44);
    // The title label spans the full width in bold. It is then made 28 high and given a larger
    // font, inside a 44-high band.
    TAQRLabel* label = Label(title, text, 0, 8, 756, taLeftJustify, true);
    label->SetHeight(28);
    label->Font()->SetHeight(-21);
    return label;
  }

  TA_ReportForm& Form;
  TQuickRep* Report = nullptr;
};

void Save(TReportDocument& document, const std::string& file, const char* program) {
  // The program text and file name are set before SaveReport. A failed save throws with the path,
  // and a successful one prints the path.
  document.SetProgramText(program);
  document.SetE_File(file.c_str());
  if (!document.SaveReport()) throw Exception("cannot save " + file);
  std::cout << file << "\n";
}

// MAIN uses "%" as the COUNTRY filter unless a COUNTRY variable exists, for instance from --set
// COUNTRY=France. It then runs PREPARE once for the page count, before the events are bound.
const char* const CustomersProgram =
    "// Customers by country. The program counts the customers and adds up their\r\n"
    "// credit per country and for the whole list; the labels of the footers show\r\n"
    "// the sums through their templates. vorda customers.rp --set COUNTRY=France\r\n"
    "// lists one country.\r\n"
    "Procedure Main;\r\n"
    "begin\r\n"
    "  COUNTRYCOUNT, TOTALCOUNT, PAGES TINTEGER;\r\n"
    "  COUNTRYCREDIT, TOTALCREDIT TFLOAT;\r\n"
    "  COUNTRYNAME, FILTER TSTRING;\r\n"
    "  FILTER:='%';\r\n"
    "  IF VAREXIST('COUNTRY') THEN FILTER:=COUNTRY;\r\n"
    "  Q1.PARAMSTRING('COUNTRY', FILTER);\r\n"
    "  // A first pass counts the pages for the footer. The events are bound\r\n"
    "  // only after MAIN, so that pass runs none of the sums below.\r\n"
    "  PAGES:=QuickRep1.PREPARE;\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure QuickRep1_BeforePrint;\r\n"
    "begin\r\n"
    "  TOTALCOUNT:=0;\r\n"
    "  TOTALCREDIT:=0;\r\n"
    "  COUNTRYCOUNT:=0;\r\n"
    "  COUNTRYCREDIT:=0;\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure Detail_AfterPrint;\r\n"
    "begin\r\n"
    "  COUNTRYNAME:=Q1.F('COUNTRY');\r\n"
    "  COUNTRYCOUNT:=COUNTRYCOUNT + 1;\r\n"
    "  COUNTRYCREDIT:=COUNTRYCREDIT + Q1.ASFLOAT('CREDIT');\r\n"
    "  TOTALCOUNT:=TOTALCOUNT + 1;\r\n"
    "  TOTALCREDIT:=TOTALCREDIT + Q1.ASFLOAT('CREDIT');\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure CountryFooter_AfterPrint;\r\n"
    "begin\r\n"
    "  COUNTRYCOUNT:=0;\r\n"
    "  COUNTRYCREDIT:=0;\r\n"
    "end;\r\n";

void Customers(const std::string& dir) {
  TReportDocument document;
  TBuilder b(document);
  // :COUNTRY is the parameter that MAIN fills with PARAMSTRING. The order by COUNTRY keeps each
  // country's rows together for the group band.
  b.Query(1,
          "select CUSTNO, COMPANY, CITY, COUNTRY, PHONE, CREDIT from customers\r\n"
          "where COUNTRY like :COUNTRY\r\n"
          "order by COUNTRY, COMPANY");
  b.Report->SetDataSet(b.Form.Query(1));
  b.Report->SetReportTitle("Customers by country");
  b.PageBands("Customers by country", true);
  b.Title("Customers by country");
  TQRBand* columns = b.Band("ColumnHeader", rbColumnHeader, 22);
  b.Label(columns, "Company", 20, 3, 250, taLeftJustify, true);
  b.Label(columns, "City", 280, 3, 140, taLeftJustify, true);
  b.Label(columns, "Phone", 430, 3, 150, taLeftJustify, true);
  b.Label(columns, "Credit", 600, 3, 150, taRightJustify, true);

  // The group band starts a new group when its expression changes. Its footer is linked further
  // down, after the footer band exists.
  auto* group = b.Band<TQRGroup>("CountryGroup", 26);
  group->SetExpression("Q1.F('COUNTRY')");
  b.Label(group, "{{ Q1.F('COUNTRY') }}", 0, 5, 400, taLeftJustify, true);
  TQRBand* detail = b.Band("Detail", rbDetail, 20);
  b.Label(detail, "{{ Q1.F('COMPANY') }}", 20, 1, 250);
  b.Label(detail, "{{ Q1.F('CITY') }}", 280, 1, 140);
  b.Label(detail, "{{ Q1.F('PHONE') }}", 430, 1, 150);
  b.Label(detail, "{{ NUM(Q1.F('CREDIT'), 2) }}", 600, 1, 150, taRightJustify);
  TQRBand* footer = b.Band("CountryFooter", rbGroupFooter, 26);
  footer->Frame()->DrawTop = true;
  // COUNTRYNAME is set by Detail_AfterPrint, so the footer shows the country of the last detail
  // printed. Its counters are reset in CountryFooter_AfterPrint.
  b.Label(footer, "{{ COUNTRYNAME }}, customers: {{ COUNTRYCOUNT }}", 20, 4, 400);
  b.Label(footer, "{{ NUM(COUNTRYCREDIT, 2) }}", 600, 4, 150, taRightJustify, true);
  group->SetFooterBand(footer);
  TQRBand* summary = b.Band("Summary", rbSummary, 34);
  summary->Frame()->DrawTop = true;
  summary->Frame()->Width = 2;
  b.Label(summary, "All countries, customers: {{ TOTALCOUNT }}", 0, 10, 400, taLeftJustify, true);
  b.Label(summary, "{{ NUM(TOTALCREDIT, 2) }}", 600, 10, 150, taRightJustify, true);
  Save(document, dir + "/customers.rp", CustomersProgram);
}

// The events set sums only; MAIN merely declares the variables. Detail_BeforePrint closes Q2 and
// gives it the customer's number before the sub-detail reads it.
const char* const OrdersProgram =
    "// Orders by customer: the band of each customer is followed by its orders\r\n"
    "// (the sub-detail over Q2) and their sums; the summary adds up every order.\r\n"
    "// A comment here holds no quote sign: it would hide the text after it.\r\n"
    "Procedure Main;\r\n"
    "begin\r\n"
    "  ORDERCOUNT, ALLCOUNT TINTEGER;\r\n"
    "  ORDERSUM, PAIDSUM, ALLSUM, ALLPAID TFLOAT;\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure QuickRep1_BeforePrint;\r\n"
    "begin\r\n"
    "  ALLCOUNT:=0;\r\n"
    "  ALLSUM:=0;\r\n"
    "  ALLPAID:=0;\r\n"
    "end;\r\n"
    "\r\n"
    "// Before a customer prints, Q2 is closed and given the number of the\r\n"
    "// customer; the sub-detail opens it again for the orders of the customer.\r\n"
    "Procedure Detail_BeforePrint;\r\n"
    "begin\r\n"
    "  Q2.CLOSE;\r\n"
    "  Q2.PARAMINTEGER('CUSTNO', Q1.ASINTEGER('CUSTNO'));\r\n"
    "  ORDERCOUNT:=0;\r\n"
    "  ORDERSUM:=0;\r\n"
    "  PAIDSUM:=0;\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure OrderLines_AfterPrint;\r\n"
    "begin\r\n"
    "  ORDERCOUNT:=ORDERCOUNT + 1;\r\n"
    "  ORDERSUM:=ORDERSUM + Q2.ASFLOAT('ITEMSTOTAL');\r\n"
    "  PAIDSUM:=PAIDSUM + Q2.ASFLOAT('AMOUNTPAID');\r\n"
    "  ALLCOUNT:=ALLCOUNT + 1;\r\n"
    "  ALLSUM:=ALLSUM + Q2.ASFLOAT('ITEMSTOTAL');\r\n"
    "  ALLPAID:=ALLPAID + Q2.ASFLOAT('AMOUNTPAID');\r\n"
    "end;\r\n";

void Orders(const std::string& dir) {
  TReportDocument document;
  TBuilder b(document);
  // The subquery keeps customers without orders out, so every customer band has order lines under
  // it.
  b.Query(1,
          "select CUSTNO, COMPANY, CITY, COUNTRY from customers\r\n"
          "where CUSTNO in (select CUSTNO from orders)\r\n"
          "order by COMPANY");
  b.Query(2,
          "select ORDERNO, SALEDATE, PAYMENT, ITEMSTOTAL, AMOUNTPAID from orders\r\n"
          "where CUSTNO = :CUSTNO\r\n"
          "order by ORDERNO");
  b.Report->SetDataSet(b.Form.Query(1));
  b.Report->SetReportTitle("Orders by customer");
  b.PageBands("Orders by customer", false);
  b.Title("Orders by customer");
  TQRBand* detail = b.Band("Detail", rbDetail, 26);
  b.Label(detail, "{{ Q1.F('COMPANY') }}", 0, 6, 300, taLeftJustify, true);
  b.Label(detail, "{{ Q1.F('CITY') }}, {{ Q1.F('COUNTRY') }}", 310, 6, 300);
  b.Label(detail, "Customer {{ Q1.F('CUSTNO') }}", 620, 6, 136, taRightJustify);

  // The sub-detail walks Q2 once per record of its master report. The column header and sums
  // footer are attached below as its own header and footer bands.
  auto* lines = b.Band<TQRSubDetail>("OrderLines", 18);
  lines->SetDataSet(b.Form.Query(2));
  lines->SetMaster(b.Report);
  b.Label(lines, "{{ Q2.F('ORDERNO') }}", 20, 1, 80);
  b.Label(lines, "{{ Q2.ASDATE('SALEDATE') }}", 110, 1, 120);
  b.Label(lines, "{{ Q2.F('PAYMENT') }}", 240, 1, 120);
  b.Label(lines, "{{ NUM(Q2.F('ITEMSTOTAL'), 2) }}", 400, 1, 150, taRightJustify);
  b.Label(lines, "{{ NUM(Q2.F('AMOUNTPAID'), 2) }}", 600, 1, 150, taRightJustify);
  TQRBand* header = b.Band("OrdersHeader", rbGroupHeader, 20);
  b.Label(header, "Order", 20, 2, 80, taLeftJustify, true);
  b.Label(header, "Date", 110, 2, 120, taLeftJustify, true);
  b.Label(header, "Payment", 240, 2, 120, taLeftJustify, true);
  b.Label(header, "Items total", 400, 2, 150, taRightJustify, true);
  b.Label(header, "Paid", 600, 2, 150, taRightJustify, true);
  TQRBand* footer = b.Band("OrdersFooter", rbGroupFooter, 24);
  footer->Frame()->DrawTop = true;
  b.Label(footer, "Orders: {{ ORDERCOUNT }}", 20, 3, 300);
  b.Label(footer, "{{ NUM(ORDERSUM, 2) }}", 400, 3, 150, taRightJustify, true);
  b.Label(footer, "{{ NUM(PAIDSUM, 2) }}", 600, 3, 150, taRightJustify, true);
  lines->SetHeaderBand(header);
  lines->SetFooterBand(footer);
  TQRBand* summary = b.Band("Summary", rbSummary, 56);
  summary->Frame()->DrawTop = true;
  summary->Frame()->Width = 2;
  b.Label(summary, "All customers, orders: {{ ALLCOUNT }}", 0, 8, 300, taLeftJustify, true);
  b.Label(summary, "{{ NUM(ALLSUM, 2) }}", 400, 8, 150, taRightJustify, true);
  b.Label(summary, "{{ NUM(ALLPAID, 2) }}", 600, 8, 150, taRightJustify, true);
  // The outstanding amount is worked out in the template itself from the two sums the program adds
  // up.
  b.Label(summary, "Still to be paid: {{ NUM(ALLSUM - ALLPAID, 2) }}", 400, 32, 350, taRightJustify);
  Save(document, dir + "/orders.rp", OrdersProgram);
}

const char* const ChartProgram =
    "// Credit by country: the chart reads Q2 by itself; the table below it lists\r\n"
    "// the rows of Q1 and the program adds up the totals of the last line.\r\n"
    "Procedure Main;\r\n"
    "begin\r\n"
    "  CUSTOMERS TINTEGER;\r\n"
    "  CREDIT TFLOAT;\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure QuickRep1_BeforePrint;\r\n"
    "begin\r\n"
    "  CUSTOMERS:=0;\r\n"
    "  CREDIT:=0;\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure Detail_AfterPrint;\r\n"
    "begin\r\n"
    "  CUSTOMERS:=CUSTOMERS + Q1.ASINTEGER('CUSTOMERS');\r\n"
    "  CREDIT:=CREDIT + Q1.ASFLOAT('CREDIT');\r\n"
    "end;\r\n";

void Chart(const std::string& dir) {
  TReportDocument document;
  TBuilder b(document);
  // The same SQL goes into two slots. The table's detail band walks Q1, while the chart reads Q2
  // by itself through its bar series.
  const char* sql =
      "select COUNTRY, count(*) as CUSTOMERS, sum(CREDIT) as CREDIT from customers\r\n"
      "group by COUNTRY\r\n"
      "order by COUNTRY";
  b.Query(1, sql);
  TQuery* chartData = b.Query(2, sql);
  b.Report->SetDataSet(b.Form.Query(1));
  b.Report->SetReportTitle("Credit by country");
  b.PageBands("Credit by country", false);
  TAQRLabel* title = b.Title("Credit by country");
  TWinControl* titleBand = title->Parent();
  // The title band is raised to 330 to hold the chart, which sits at top 44 with height 280,
  // ending at 324.
  titleBand->SetHeight(330);
  auto* chart = new TQRChart(&b.Form);  // freed by the form
  chart->SetName(b.Form.FirstFreeName("qrChart"));
  chart->SetParent(titleBand);
  chart->SetBounds(0, 44, 756, 280);
  TQRDBChart* inner = chart->CreateInnerChart();
  inner->Title()->Text()->Clear();
  inner->Title()->Text()->Add("Credit by country");
  inner->Legend()->SetVisible(false);
  auto* bars = new TBarSeries(&b.Form);  // freed by the form
  // The series name is built from the chart's name, which is unique on the form.
  bars->SetName(chart->Name() + "_BarSeries1");
  bars->SetParentChart(inner);
  bars->SetDataSource(chartData);
  bars->SetXLabelsSource("COUNTRY");
  bars->YValues()->SetValueSource("CREDIT");
  bars->SetColorEachPoint(true);
  bars->Marks()->SetVisible(true);
  // Each bar gets its own colour and shows its value as a mark. The legend was hidden above.
  bars->Marks()->SetStyle(smsValue);

  TQRBand* columns = b.Band("ColumnHeader", rbColumnHeader, 22);
  b.Label(columns, "Country", 20, 3, 300, taLeftJustify, true);
  b.Label(columns, "Customers", 330, 3, 150, taRightJustify, true);
  b.Label(columns, "Credit", 600, 3, 150, taRightJustify, true);
  TQRBand* detail = b.Band("Detail", rbDetail, 20);
  b.Label(detail, "{{ Q1.F('COUNTRY') }}", 20, 1, 300);
  b.Label(detail, "{{ Q1.F('CUSTOMERS') }}", 330, 1, 150, taRightJustify);
  b.Label(detail, "{{ NUM(Q1.F('CREDIT'), 2) }}", 600, 1, 150, taRightJustify);
  TQRBand* summary = b.Band("Summary", rbSummary, 30);
  summary->Frame()->DrawTop = true;
  b.Label(summary, "Total", 20, 6, 300, taLeftJustify, true);
  b.Label(summary, "{{ CUSTOMERS }}", 330, 6, 150, taRightJustify, true);
  b.Label(summary, "{{ NUM(CREDIT, 2) }}", 600, 6, 150, taRightJustify, true);
  Save(document, dir + "/credit-chart.rp", ChartProgram);
}

const char* const BigProgram =
    "// The report of the benchmark: five templates per record and a band procedure\r\n"
    "// that adds up a total.\r\n"
    "Procedure Main;\r\n"
    "begin\r\n"
    "  TOTAL TFLOAT;\r\n"
    "  TOTAL:=0;\r\n"
    "end;\r\n"
    "\r\n"
    "Procedure Detail_AfterPrint;\r\n"
    "begin\r\n"
    "  TOTAL:=TOTAL + Q1.ASFLOAT('AMOUNT');\r\n"
    "end;\r\n";

// The report over the table big (N, NAME, CITY, COUNTRY, AMOUNT) of the folder dataDir.
void Big(const std::string& dir, const std::string& dataDir) {
  TReportDocument document;
  TBuilder b(document);
  TQuery* q1 = b.Query(1, "select N, NAME, CITY, COUNTRY, AMOUNT from big order by N");
  // The data folder replaces the sample database name that Query set.
  q1->SetDatabaseName(dataDir.c_str());
  b.Report->SetDataSet(q1);
  b.PageBands("Benchmark", false);
  TQRBand* detail = b.Band("Detail", rbDetail, 18);
  b.Label(detail, "{{ Q1.F('N') }}", 0, 1, 80);
  b.Label(detail, "{{ Q1.F('NAME') }}", 90, 1, 200);
  b.Label(detail, "{{ Q1.F('CITY') }}", 300, 1, 150);
  b.Label(detail, "{{ Q1.F('COUNTRY') }}", 460, 1, 130);
  b.Label(detail, "{{ Q1.F('AMOUNT') }}", 600, 1, 150, taRightJustify);
  TQRBand* summary = b.Band("Summary", rbSummary, 24);
  b.Label(summary, "Total {{ NUM(TOTAL, 2) }}", 456, 4, 300, taRightJustify, true);
  Save(document, dir + "/big.rp", BigProgram);
}

}  // namespace

// Exactly three arguments after the program name, starting with --big, build only the benchmark
// report. Otherwise exactly one folder argument is required and all three samples are built. Exit
// codes: 0 for success, 2 for wrong usage, 1 for a caught std::exception.
int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "--big") == 0) {
      Big(argv[2], argv[3]);
      return 0;
    }
    if (argc != 2) {
      std::cerr << "usage: vorda-make-samples FOLDER\n       vorda-make-samples --big FOLDER DATA-FOLDER\n";
      return 2;
    }
    Customers(argv[1]);
    Orders(argv[1]);
    Chart(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "vorda-make-samples: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
