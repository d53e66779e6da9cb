// Developer tool: builds a report in code over the sample database and
// writes its full PDF, its saved page file and one file per export filter
// into a directory, or shows it in the preview window.
//   report-demo DIR            writes DIR/report.pdf, DIR/report.qrp, DIR/report-*.*
//   report-demo --preview      shows the preview window
//   report-demo --preview-png FILE   opens the preview, saves a picture of it, closes it
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "DBTables.h"
#include "QRChart.h"
#include "QRExportDriver.h"
#include "QRPFile.h"
#include "QRPreview.h"
#include "QRTextFilters.h"
#include "QtBridge.h"
#include "QuickRpt.h"
#include "TXtraFil.h"

namespace {

// Paints a 120 x 48 logo (a blue circle and an orange bar) and encodes it as PNG into a memory
// buffer. Its size matches the TQRImage bounds in BuildTitle, so the picture is not scaled.
std::string LogoPng() {
  QImage image(120, 48, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(30, 90, 170));
  p.setPen(Qt::NoPen);
  p.drawEllipse(4, 4, 40, 40);
  p.setBrush(QColor(230, 120, 30));
  p.drawRect(52, 12, 60, 24);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The copy uses the explicit length, because PNG data contains zero bytes that a C-string copy
  // would stop at.
  return std::string(bytes.constData(), size_t(bytes.size()));
}

// The demo report: customers grouped by country.
class TDemo {
public:
  // Every component below is created with Form as its owner and is reached through its pointer
  // field or through Report.
  TComponent Form{nullptr};
  TQuickRep* Report = nullptr;

  // Q1 has to exist before any Field binds to it, and Report has to exist before Band parents
  // bands to it. The Build calls then add the bands in page order.
  TDemo() {
    Form.SetName("DemoForm");
    Q1 = new TQuery(&Form);
    Q1->SetName("Q1");
    Q1->SetDatabaseName("VORDASAMPLE");
    // Ordering by COUNTRY keeps each country's rows together, so the COUNTRY group breaks once per
    // country.
    Q1->SQL()->SetText("select CUSTNO, COMPANY, CITY, COUNTRY, PHONE, CREDIT from customers order by COUNTRY, COMPANY");
    Report = new TQuickRep(&Form);
    Report->SetName("QuickRep1");
    Report->SetDataSet(Q1);
    Report->SetReportTitle("Customers by country");
    BuildHeader();
    BuildTitle();
    BuildGroup();
    BuildDetail();
    BuildSummary();
  }

private:
  // Creates a band of the given type as a child of Report.
  TQRBand* Band(const char* name, TQRBandType type, int height) {
    auto* b = new TQRBand(&Form);
    b->SetName(name);
    b->SetBandType(type);
    b->SetParent(Report);
    b->SetHeight(height);
    return b;
  }
  // With width 0 the label gets a 65-pixel starting width and keeps its AutoSize. With a given
  // width it stays fixed at that width.
  TQRLabel* Label(TWinControl* band, const char* caption, int left, int top, int width = 0,
                  TAlignment align = taLeftJustify) {
    auto* l = new TQRLabel(&Form);
    l->SetParent(band);
    l->SetCaption(caption);
    l->SetBounds(left, top, width ? width : 65, 17);
    if (width) l->SetAutoSize(false);
    l->SetAlignment(align);
    return l;
  }
  // Data fields sit 4 pixels down in their band and never auto-size, so the columns keep their
  // widths.
  TQRDBText* Field(TWinControl* band, const char* field, int left, int width, TAlignment align = taLeftJustify) {
    auto* t = new TQRDBText(&Form);
    t->SetParent(band);
    t->SetDataSet(Q1);
    t->SetDataField(field);
    t->SetBounds(left, 4, width, 17);
    t->SetAutoSize(false);
    t->SetAlignment(align);
    return t;
  }

  void BuildHeader() {
    auto* header = Band("PageHeader", rbPageHeader, 28);
    header->Frame()->DrawBottom = true;
    Label(header, "Sample database", 0, 4);
    // Right-aligned in 200 pixels from x 556, so the text ends at 756, the same right edge as the
    // title line. OnPrint fills in the page number each time the header prints.
    Label(header, "", 556, 4, 200, taRightJustify)->OnPrint = [this](TObject*, AnsiString& v) {
      v = "Page " + IntToStr(Report->PageNumber());
    };
    Label(Band("PageFooter", rbPageFooter, 24), "vorda report engine", 0, 4);
  }

  void BuildTitle() {
    auto* title = Band("Title", rbTitle, 80);
    auto* caption = Label(title, "Customers by country", 140, 14);
    caption->Font()->SetHeight(-24);
    caption->Font()->SetStyle({fsBold});
    auto* image = new TQRImage(&Form);
    image->SetParent(title);
    image->SetBounds(0, 10, 120, 48);
    TGraphic logo;
    logo.SetData(LogoPng());
    image->Picture()->SetGraphic(&logo);
    auto* line = new TQRShape(&Form);
    line->SetParent(title);
    line->SetShape(qrsHorLine);
    // An 8-pixel-high horizontal line shape with a 2-pixel navy pen, 756 pixels wide under the
    // title.
    line->SetBounds(0, 66, 756, 8);
    line->Pen()->SetWidth(2);
    line->Pen()->SetColor(clNavy);
    auto* column = Band("ColumnHeader", rbColumnHeader, 22);
    column->SetColor(clSilver);
    // Each tuple holds caption, left, width and alignment. The positions repeat the Field and
    // barcode bounds in BuildDetail, so the headings line up over their columns.
    for (auto [caption2, left, width, align] :
         {std::tuple{"Company", 0, 220, taLeftJustify}, {"City", 230, 120, taLeftJustify},
          {"Phone", 360, 130, taLeftJustify}, {"Credit", 500, 90, taRightJustify}, {"Customer no.", 610, 140, taLeftJustify}}) {
      auto* l = Label(column, caption2, left, 3, width, align);
      l->SetTransparent(true);
      l->Font()->SetStyle({fsBold});
    }
  }

  void BuildGroup() {
    auto* group = new TQRGroup(&Form);
    group->SetName("CountryGroup");
    group->SetParent(Report);
    group->SetHeight(26);
    // The group header prints again whenever the COUNTRY value changes from one row to the next.
    group->SetExpression("COUNTRY");
    auto* name = Field(group, "COUNTRY", 0, 300);
    name->Font()->SetStyle({fsBold});
    name->Font()->SetHeight(-15);
    // Each time the header prints, the per-country count restarts.
    group->BeforePrint = [this](TObject*, bool&) { FCount = 0; };
    auto* footer = Band("CountryFooter", rbGroupFooter, 24);
    footer->Frame()->DrawTop = true;
    // Built at print time from the counts gathered in the detail's AfterPrint. For example, FCount
    // 3 and FCountry "Peru" give "3 customers in Peru", and a count of 1 takes the singular.
    Label(footer, "", 0, 4, 400)->OnPrint = [this](TObject*, AnsiString& v) {
      v = IntToStr(FCount) + (FCount == 1 ? " customer in " : " customers in ") + FCountry;
    };
    group->SetFooterBand(footer);
  }

  void BuildDetail() {
    auto* detail = Band("Detail", rbDetail, 44);
    Field(detail, "COMPANY", 0, 220);
    Field(detail, "CITY", 230, 120);
    Field(detail, "PHONE", 360, 130);
    Field(detail, "CREDIT", 500, 90, taRightJustify);
    auto* barcode = new TQRBarcode(&Form);
    barcode->SetParent(detail);
    barcode->SetBounds(610, 2, 140, 40);
    // Before each detail row prints, the barcode takes that row's CUSTNO.
    detail->BeforePrint = [this, barcode](TObject*, bool&) {
      barcode->SetBarText(Q1->FieldByName("CUSTNO")->AsString());
    };
    // After each row prints: the group count and the report count go up, the country is remembered
    // for the footer, and the credit is added to the total.
    detail->AfterPrint = [this](TObject*, bool) {
      ++FCount;
      ++FTotal;
      FCountry = Q1->FieldByName("COUNTRY")->AsString();
      FCredit += Q1->FieldByName("CREDIT")->AsFloat();
    };
  }

  void BuildSummary() {
    // 280 pixels high holds the 230-pixel charts placed at y 40 (40 + 230 = 270).
    auto* summary = Band("Summary", rbSummary, 280);
    summary->Frame()->DrawTop = true;
    Label(summary, "", 0, 10, 400)->OnPrint = [this](TObject*, AnsiString& v) {
      // FormatFloat with "#,##0.00" groups thousands and keeps two decimals, so 12345.5 becomes
      // "12,345.50".
      v = IntToStr(FTotal) + " customers, total credit " + FormatFloat("#,##0.00", FCredit);
    };
    BuildCharts(summary);
  }

  // Credit per country as bars, customers per country as a pie.
  void BuildCharts(TWinControl* band) {
    // A second query gives one row per country, with a customer count and a credit sum for the
    // charts.
    auto* q2 = new TQuery(&Form);
    q2->SetName("Q2");
    q2->SetDatabaseName("VORDASAMPLE");
    q2->SQL()->SetText("select COUNTRY, count(*) as CUSTOMERS, sum(CREDIT) as CREDIT from customers "
                       "group by COUNTRY order by COUNTRY");
    // Makes a 370 x 230 chart container in the band and returns its inner chart, whose title is
    // replaced by the one given.
    auto chart = [&](const char* name, int left, const char* title) {
      auto* c = new TQRChart(&Form);
      c->SetName(name);
      c->SetParent(band);
      c->SetBounds(left, 40, 370, 230);
      TQRDBChart* inner = c->CreateInnerChart();
      inner->Title()->Text()->Clear();
      inner->Title()->Text()->Add(title);
      return inner;
    };
    // Binds a series to q2, with labels from COUNTRY and values from column y, and shows the
    // marks.
    auto series = [&](TChartSeries* s, TQRDBChart* parent, const char* name, const char* y) {
      s->SetName(name);
      s->SetParentChart(parent);
      s->SetDataSource(q2);
      s->SetXLabelsSource("COUNTRY");
      s->YValues()->SetValueSource(y);
      s->Marks()->SetVisible(true);
    };
    TQRDBChart* bars = chart("qrChart1", 0, "Credit by country");
    bars->Legend()->SetVisible(false);
    series(new TBarSeries(&Form), bars, "qrChart1_BarSeries1", "CREDIT");
    bars->Series(0)->SetColorEachPoint(true);
    bars->Series(0)->Marks()->SetStyle(smsValue);
    // Placed at x 386, which is 370 plus a 16-pixel gap, so it sits right of the bar chart.
    TQRDBChart* pie = chart("qrChart2", 386, "Customers by country");
    series(new TPieSeries(&Form), pie, "qrChart2_PieSeries1", "CUSTOMERS");
    pie->Series(0)->Marks()->SetStyle(smsPercent);
  }

  TQuery* Q1 = nullptr;
  // Report-wide running totals. FCount restarts per group, while FTotal and FCredit grow over the
  // whole report.
  int FCount = 0, FTotal = 0;
  double FCredit = 0;
  AnsiString FCountry;
};

AnsiString Lower(AnsiString s) {
  // Casting to unsigned char first keeps bytes above 0x7F from reaching tolower as negative
  // values.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int WriteAll(const std::string& dir) {
  std::filesystem::create_directories(dir);
  TDemo demo;
  // All outputs share this base path, for example DIR/report.pdf and DIR/report.qrp.
  const AnsiString base = dir + "/report";
  demo.Report->PrintToPDF(base + ".pdf");
  std::cout << base << ".pdf: " << demo.Report->Pages().PageCount() << " pages\n";
  QRSavePages(demo.Report->Pages(), base + ".qrp");
  std::cout << base << ".qrp\n";
  // The built-in filters come first. Registering the extra filters adds them to the library, whose
  // list is appended after them.
  std::vector<TQRExportFilterEntry> filters = QRBuiltInFilters();
  RegisterExtraFilters();
  for (const auto& e : QRExportFilterLibrary().Filters()) filters.push_back(e);
  for (const auto& e : filters) {
    // Drops the class name's first letter and lower-cases the rest. A class TXyzFilter with
    // extension XYZ writes DIR/report-xyzfilter.xyz.
    const AnsiString file = base + "-" + Lower(e.ClassName.substr(1)) + "." + Lower(e.Extension);
    auto filter = e.Create(file);
    // Every filter exports the same finished pages, using the report's font as the default.
    QRExportPages(demo.Report->Pages(), *filter, demo.Report->Font());
    std::cout << file << " (" << e.Description << ")\n";
  }
  // Undoes the registration from RegisterExtraFilters.
  UnregisterExtraFilters();
  return 0;
}

}  // namespace

int Run(int argc, char** argv) {
  // Returns exit code 2 for a wrong argument count. A third argument is only used by
  // --preview-png.
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: report-demo DIR | report-demo --preview | report-demo --preview-png FILE\n";
    return 2;
  }
  try {
    // Queued before the preview opens. It fires once Preview is processing events, saves a grab of
    // the active preview window to the file and closes it. With no preview active it does nothing.
    if (std::strcmp(argv[1], "--preview-png") == 0 && argc == 3) {
      const QString file = argv[2];
      QTimer::singleShot(0, [file] {
        if (TQRStandardPreview* p = QRActivePreview()) {
          p->Widget()->grab().save(file);
          p->Close();
        }
      });
    }
    // The 9-character prefix compare lets both --preview and --preview-png open the preview.
    if (std::strncmp(argv[1], "--preview", 9) == 0) {
      TDemo demo;
      demo.Report->Preview();
      return 0;
    }
    return WriteAll(argv[1]);
  } catch (const Exception& e) {
    std::cerr << "report-demo: " << e.Message << "\n";
    return 1;
  }
}

int main(int argc, char** argv) {
  // The Qt application has to exist before any report, query or image is created.
  EnsureQtApplication(argc, argv);
  RegisterQuickRepClasses();
  RegisterQRPreview();
  const int rc = Run(argc, argv);
  // Closes the database session after the run, whichever branch returned.
  Session().Close();
  return rc;
}
