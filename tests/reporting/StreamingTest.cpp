// Report classes in form files: identical bytes on a round trip, references
// restored and cleared when their target is freed, new-report defaults.
#include "ReportFixture.h"
#include "Streaming.h"

namespace {

class StreamingTest : public ReportTest {
protected:
  // One of every engine class, with references between them.
  void BuildAll() {
    // Registers TQuery by class, so that it can be found by name when the form text is read back
    // into a copy.
    RegisterClasses({&TQuery::StaticClass()});
    TQuery* q1 = Query("Q1", "select 1 as N");
    TQuery* q2 = Query("Q2", "select 2 as M");
    Report->SetDataSet(q1);
    Report->SetReportTitle("All kinds");
    Report->SetOptions({qoFirstPageHeader, qoCompression});
    Report->SetZoom(80);
    Report->PrinterSettings()->Copies = 2;
    Report->Page()->SetOrientation(poLandscape);
    Report->Page()->SetTopMargin(12.5);
    auto* detail = Band("QRBand1", rbDetail, 30);
    // No child band is created by hand; the TQRChildBand that the round trip expects in the text
    // comes from this flag.
    detail->SetHasChild(true);
    detail->Frame()->DrawBottom = true;
    auto* group = Band<TQRGroup>("QRGroup1", 20);
    // The expression names the query Q1.
    group->SetExpression("Q1.F('N')");
    auto* footer = Band("QRBand2", rbGroupFooter, 20);
    // QRBand2 ends up referenced twice, as this group's footer and as the sub-detail's header, so
    // freeing it must clear both references.
    group->SetFooterBand(footer);
    group->SetMaster(Report);
    auto* sub = Band<TQRSubDetail>("QRSubDetail1", 20);
    sub->SetDataSet(q2);
    sub->SetMaster(Report);
    sub->SetHeaderBand(footer);
    sub->SetPrintIfEmpty(false);
    auto* strings = Band<TQRStringsBand>("QRStringsBand1", 20);
    strings->Items()->Add("x");
    // This strings band's master is the sub-detail rather than the report, so the references form
    // a chain.
    strings->SetMaster(sub);
    auto* l = Label(detail, "qrLabel1", "It's {{ 1+1 }}");
    l->SetAlignment(taRightJustify);
    l->SetAutoSize(false);
    l->Font()->SetStyle({fsBold});
    l->Frame()->DrawTop = true;
    DBText(detail, "qrDBText1", q1, "N");
    auto* memo = new TQRMemo(Form);
    memo->SetName("qrMemo1");
    memo->SetParent(detail);
    memo->Lines()->Add("one");
    memo->Lines()->Add("two");
    memo->SetAutoStretch(true);
    auto* shape = new TQRShape(Form);
    shape->SetName("qrShape1");
    shape->SetParent(detail);
    shape->SetShape(qrsCircle);
    shape->Pen()->SetWidth(2);
    shape->Brush()->SetColor(clYellow);
    auto* image = new TQRImage(Form);
    image->SetName("qrImage1");
    image->SetParent(detail);
    image->SetStretch(true);
    auto* dbImage = new TQRDBImage(Form);
    dbImage->SetName("qrDbImage1");
    dbImage->SetParent(detail);
    dbImage->SetDataSet(q1);
    dbImage->SetDataField("PIC");
    auto* rich = new TQRRichText(Form);
    rich->SetName("qrRichText1");
    rich->SetParent(detail);
    rich->Lines()->Add("{\\rtf1 Hello\\par World}");
    auto* dbRich = new TQRDBRichText(Form);
    dbRich->SetName("qrDbRichText1");
    dbRich->SetParent(detail);
    dbRich->SetDataSet(q2);
    auto* barcode = new TQRBarcode(Form);
    barcode->SetName("qrBarcode1");
    barcode->SetParent(detail);
    barcode->SetBarText("1234567890128");
    barcode->SetBarType(bcEAN13);
    barcode->SetShowText(false);
    (new TQRTextFilter(Form))->SetName("QRTextFilter1");
    auto* csv = new TQRCSVFilter(Form);
    csv->SetName("QRCSVFilter1");
    csv->Separator = ";";
    (new TQRHTMLFilter(Form))->SetName("QRHTMLFilter1");
    (new TQRCompositeReport(Form))->SetName("QRCompositeReport1");
  }
};

TEST_F(StreamingTest, EveryClassRoundTripsWithIdenticalBytesAndReferences) {
  BuildAll();
  // Each object is written as a line ending in ": <class>", which the loop searches for.
  const AnsiString text = ComponentToText(Form);
  for (const char* cls : {"TQuickRep", "TQRBand", "TQRChildBand", "TQRGroup", "TQRSubDetail", "TQRStringsBand",
                          "TQRLabel", "TQRDBText", "TQRMemo", "TQRShape", "TQRImage", "TQRDBImage", "TQRRichText",
                          "TQRDBRichText", "TQRBarcode", "TQRTextFilter", "TQRCSVFilter", "TQRHTMLFilter",
                          "TQRCompositeReport"})
    EXPECT_NE(text.find(std::string(": ") + cls + "\n"), std::string::npos) << cls;
  // The copy's root takes the same name as the original, so the text's root line matches it.
  TComponent copy(nullptr);
  copy.SetName("Form1");
  ReadComponentFromText(text, &copy);
  // Writing the copy must give back the same bytes; after that, each reference must point into the
  // copy rather than the original.
  EXPECT_EQ(ComponentToText(&copy), text);

  auto* report = dynamic_cast<TQuickRep*>(copy.FindComponent("QuickRep1"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->DataSet(), copy.FindComponent("Q1"));
  EXPECT_EQ(report->Page()->Orientation(), poLandscape);
  EXPECT_DOUBLE_EQ(report->Page()->TopMargin(), 12.5);
  auto* group = dynamic_cast<TQRGroup*>(copy.FindComponent("QRGroup1"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->FooterBand(), copy.FindComponent("QRBand2"));
  EXPECT_EQ(group->Master(), report);
  auto* sub = dynamic_cast<TQRSubDetail*>(copy.FindComponent("QRSubDetail1"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->DataSet(), copy.FindComponent("Q2"));
  EXPECT_EQ(sub->HeaderBand(), copy.FindComponent("QRBand2"));
  auto* detail = dynamic_cast<TQRBand*>(copy.FindComponent("QRBand1"));
  ASSERT_NE(detail, nullptr);
  // The child band comes back from the text alone, and it points back to its parent band.
  ASSERT_NE(detail->ChildBand(), nullptr);
  EXPECT_EQ(detail->ChildBand()->ParentBand(), detail);
  EXPECT_EQ(dynamic_cast<TQRStringsBand*>(copy.FindComponent("QRStringsBand1"))->Master(), sub);
}

TEST_F(StreamingTest, FreedTargetsLeaveNoReferenceBehind) {
  BuildAll();
  auto* group = dynamic_cast<TQRGroup*>(Form->FindComponent("QRGroup1"));
  auto* sub = dynamic_cast<TQRSubDetail*>(Form->FindComponent("QRSubDetail1"));
  auto* detail = dynamic_cast<TQRBand*>(Form->FindComponent("QRBand1"));
  auto* child = detail->ChildBand();
  auto* text = dynamic_cast<TQRDBText*>(Form->FindComponent("qrDBText1"));
  // Deleting this one band must clear both the group's footer and the sub-detail's header.
  delete Form->FindComponent("QRBand2");
  EXPECT_EQ(group->FooterBand(), nullptr);
  EXPECT_EQ(sub->HeaderBand(), nullptr);
  delete Form->FindComponent("Q1");
  EXPECT_EQ(Report->DataSet(), nullptr);
  delete Form->FindComponent("Q2");
  EXPECT_EQ(sub->DataSet(), nullptr);
  // Deleting the child band turns HasChild off; setting it again creates a new child, named
  // QRChildBand1.
  delete child;
  EXPECT_FALSE(detail->HasChild());
  detail->SetHasChild(true);
  child = detail->ChildBand();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Name(), "QRChildBand1");
  delete detail;  // its controls go with it
  // From here on, text points at a control freed along with detail.
  EXPECT_EQ(child->ParentBand(), nullptr);
  (void)text;
  delete sub;
  EXPECT_EQ(dynamic_cast<TQRStringsBand*>(Form->FindComponent("QRStringsBand1"))->Master(), nullptr);
  // The report still prepares after all this.
  Report->Prepare();
  // With its datasets and most of its bands freed, the report still prepares into a single page.
  EXPECT_EQ(Report->Pages().PageCount(), 1);
}

TEST_F(StreamingTest, NewReportDefaults) {
  // The text is written before anything else is created. Properties still at their default values
  // are not written, so Units and PaperSize must be absent.
  const AnsiString text = ComponentToText(Report);
  EXPECT_EQ(Report->Page()->PaperSize(), qpA4);
  EXPECT_EQ(Report->Units(), quMM);
  EXPECT_EQ(Report->Options(), (TQuickRepOptions{qoFirstPageHeader, qoLastPageFooter}));
  EXPECT_DOUBLE_EQ(Report->Page()->TopMargin(), 10);
  EXPECT_DOUBLE_EQ(Report->Page()->LeftMargin(), 5);
  // This band and label are created after the text was written, so they play no part in the text
  // checks.
  auto* band = new TQRBand(Form);
  EXPECT_EQ(band->Height(), 40);
  auto* label = new TQRLabel(Form);
  EXPECT_EQ(label->Width(), 65);
  EXPECT_EQ(label->Height(), 17);
  EXPECT_EQ(text.find("Units"), std::string::npos);
  EXPECT_EQ(text.find("PaperSize"), std::string::npos);
}

}  // namespace
