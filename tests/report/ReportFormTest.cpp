// The report form's fixed component tree and its operations on the report's
// components: kinds, names, placing, deleting and the text of one component.
#include <gtest/gtest.h>

#include "DesignKinds.h"
#include "QRChart.h"
#include "ReportDocument.h"
#include "Streaming.h"
#include "uReport1.h"

namespace {

// The form is built with no owner, and its fixed components are then checked one by one. Queries,
// databases, the application-events component, the three filters, the composite report and
// QuickRep1 must all exist under their names, and QuickRep1 must be parented to the form itself.
TEST(ReportFormTest, OwnsTheFixedComponentsByName) {
  TA_ReportForm form(nullptr);
  EXPECT_EQ(form.Name(), "A_ReportForm");
  EXPECT_EQ(form.Caption(), "Report designer");
  // Query(n) must return the same object that FindComponent returns for the name "Q" + n. That
  // ties the index accessor to the name lookup for every n from 1 to 6.
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    TQuery* q = form.Query(n);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q, form.FindComponent("Q" + std::to_string(n)));
    EXPECT_TRUE(q->UniDirectional());
  }
  // Indices 0 and 7 lie just outside the 1..6 range, and they must give null rather than a
  // neighbouring query.
  EXPECT_EQ(form.Query(0), nullptr);
  EXPECT_EQ(form.Query(7), nullptr);
  for (int n = 1; n <= 2; ++n) {
    TDatabase* db = form.Database(n);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->SessionName(), "Default");
  }
  auto* events = dynamic_cast<TApplicationEvents*>(form.FindComponent("ApplicationEvents1"));
  ASSERT_NE(events, nullptr);
  // The event is bound by handler name and object, not by a function pointer. So the name must
  // resolve on the form, and the next test checks that through ClassInfo.
  EXPECT_EQ(events->OnMessage.HandlerName, "ApplicationEvents1Message");
  EXPECT_EQ(events->OnMessage.HandlerObject, &form);
  EXPECT_NE(dynamic_cast<TQRTextFilter*>(form.FindComponent("QRTextFilter1")), nullptr);
  auto* csv = dynamic_cast<TQRCSVFilter*>(form.FindComponent("QRCSVFilter1"));
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(csv->Separator, ",");
  EXPECT_NE(dynamic_cast<TQRHTMLFilter*>(form.FindComponent("QRHTMLFilter1")), nullptr);
  EXPECT_NE(dynamic_cast<TQRCompositeReport*>(form.FindComponent("QRCompositeReport1")), nullptr);
  ASSERT_NE(form.Report(), nullptr);
  EXPECT_EQ(form.Report(), form.FindComponent("QuickRep1"));
  EXPECT_EQ(form.Report()->Parent(), &form);
}

// Each handler name used by the form's events must be found by FindMethod. Otherwise a binding by
// name would have nothing to call.
TEST(ReportFormTest, PublishesItsHandlersByName) {
  TA_ReportForm form(nullptr);
  for (const char* name : {"FormActivate", "FormClose", "FormCreate", "FormDeactivate", "ApplicationEvents1Message"})
    EXPECT_NE(form.ClassInfo().FindMethod(name), nullptr) << name;
  EXPECT_EQ(form.OnActivate.HandlerName, "FormActivate");
  EXPECT_EQ(form.OnClose.HandlerName, "FormClose");
  EXPECT_EQ(form.OnCreate.HandlerName, "FormCreate");
  EXPECT_EQ(form.OnDeactivate.HandlerName, "FormDeactivate");
}

}  // namespace

namespace {

// A form holding the default new report.
class DesignSurfaceTest : public ::testing::Test {
protected:
  // Each test starts from the default new report, so bands such as QRBand1, QRBand4 and
  // QRSubDetail1 already exist on the form.
  DesignSurfaceTest() { Doc.NewReport(true); }
  TA_ReportForm& Form() { return Doc.Form(); }
  // The result is null when no component has that name or when the component is not a TControl.
  TControl* Control(const AnsiString& name) { return dynamic_cast<TControl*>(Form().FindComponent(name)); }
  TReportDocument Doc;
};

// For kinds 2 to 15, DesignKindInfo names the class, and CreateComponent numbers the name after
// the ones already taken. For example, QRSubDetail1 already exists in the default report, so the
// new sub-detail becomes QRSubDetail2.
TEST_F(DesignSurfaceTest, EveryKindMakesItsClassWithTheFirstFreeName) {
  struct TRow {
    int Kind;
    const char* Class;
    const char* Name;
    bool OnBand;
  };
  const TRow rows[] = {
      {2, "TAQRLabel", "qrLabel1", true},        {3, "TAQRMemo", "qrMemo1", true},
      {4, "TAQRShape", "qrShape1", true},        {5, "TAQRImage", "qrImage1", true},
      {6, "TAQRDBImage", "qrDbImage1", true},    {7, "TQRChart", "qrChart1", true},
      {8, "TQRBarcode", "qrBarcode1", true},     {9, "TQRRichText", "qrRichText1", true},
      {10, "TQRDBRichText", "qrDbRichText1", true}, {11, "TQRBand", "QRBand6", false},
      {12, "TQRChildBand", "QRChildBand1", false}, {13, "TQRSubDetail", "QRSubDetail2", false},
      {14, "TQRGroup", "QRGroup1", false},       {15, "TQRStringsBand", "QRStringsBand1", false},
  };
  TControl* detail = Control("QRBand4");
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Kind);
    ASSERT_NE(DesignKindInfo(row.Kind), nullptr);
    EXPECT_STREQ(DesignKindInfo(row.Kind)->ClassName, row.Class);
    // The point is passed in screen coordinates. For kinds placed on a band it maps back to the
    // band's client point (30,7), so Left is 30 and Top is 7.
    const TPoint at = detail->ClientToScreen(TPoint{30, 7});
    auto* c = dynamic_cast<TControl*>(Form().CreateComponent(detail, row.Kind, at));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Owner(), &Form());
    EXPECT_EQ(c->ClassName(), row.Class);
    EXPECT_EQ(c->Name(), row.Name);
    // Plain controls land on the band that was passed in. Band kinds are put on the report
    // instead, and their position is not checked.
    EXPECT_EQ(c->Parent(), row.OnBand ? static_cast<TControl*>(detail) : Form().Report());
    if (row.OnBand) {
      EXPECT_EQ(c->Left(), 30);
      EXPECT_EQ(c->Top(), 7);
    }
  }
  // The second of a kind takes the next number.
  EXPECT_EQ(Form().CreateComponent(detail, 2)->Name(), "qrLabel2");
}

// A component is only made for a band-like parent, or for a control sitting on one, and for a
// known kind. Failing calls return null.
TEST_F(DesignSurfaceTest, CreationNeedsABandLikeControlAndAKnownKind) {
  TControl* detail = Control("QRBand4");
  TControl* label = static_cast<TControl*>(Form().CreateComponent(detail, DesignKind::Label));
  // A control on a band places on that band.
  TControl* second = static_cast<TControl*>(Form().CreateComponent(label, DesignKind::Shape));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Parent(), detail);
  // On the report itself.
  EXPECT_EQ(static_cast<TControl*>(Form().CreateComponent(Form().Report(), DesignKind::Label))->Parent(),
            Form().Report());
  // The count is taken before the failing calls. If it is unchanged afterwards, no failing call
  // left a component owned by the form.
  const int before = Form().ComponentCount();
  EXPECT_EQ(Form().CreateComponent(nullptr, DesignKind::Label), nullptr);
  EXPECT_EQ(Form().CreateComponent(&Form(), DesignKind::Label), nullptr);
  for (int kind : {0, 1, 16, 255}) EXPECT_EQ(Form().CreateComponent(detail, kind), nullptr) << kind;
  EXPECT_EQ(Form().ComponentCount(), before);
}

TEST_F(DesignSurfaceTest, BandLikeControls) {
  // Group, child band and strings band are not part of the default report. They are created first
  // so that FindComponent can reach them.
  Form().CreateComponent(Form().Report(), DesignKind::Group);
  Form().CreateComponent(Form().Report(), DesignKind::ChildBand);
  Form().CreateComponent(Form().Report(), DesignKind::StringsBand);
  for (const char* name : {"QuickRep1", "QRBand1", "QRSubDetail1", "QRGroup1", "QRChildBand1", "QRStringsBand1"})
    EXPECT_TRUE(IsBandLike(Form().FindComponent(name))) << name;
  // The label is created so that a control with a band as parent is among the components that must
  // not count as band-like.
  Form().CreateComponent(Control("QRBand4"), DesignKind::Label);
  for (const char* name : {"qrLabel1", "Q1", "A_ReportForm"})
    EXPECT_FALSE(IsBandLike(Form().FindComponent(name))) << name;
  EXPECT_FALSE(IsBandLike(&Form()));
  EXPECT_FALSE(IsBandLike(nullptr));
}

// The text of one component is a form-file block with its child controls,
// and reads back as the same components.
TEST_F(DesignSurfaceTest, ComponentAsTextHoldsTheComponentAndItsControls) {
  TControl* detail = Control("QRBand4");
  auto* label = static_cast<TQRLabel*>(Form().CreateComponent(detail, DesignKind::Label));
  label->SetCaption("It's {{ Q1.F('NAME') }}");
  const AnsiString text = Form().ComponentAsText(detail);
  // A prefix test, rfind at position 0, shows the block opens the text. The child's block is
  // indented by two spaces, and the single quotes inside the caption are doubled.
  EXPECT_EQ(text.rfind("object QRBand4: TQRBand", 0), 0u) << text;
  EXPECT_NE(text.find("  object qrLabel1: TAQRLabel"), AnsiString::npos) << text;
  EXPECT_NE(text.find("Caption = 'It''s {{ Q1.F(''NAME'') }}'"), AnsiString::npos) << text;

  // Deleting the band also removes its label. So the read-back must recreate both components, and
  // FindComponent then finds qrLabel1 again as a TAQRLabel.
  Form().DeleteComponent(detail);
  std::vector<TComponent*> read = ReadComponentsFromText(text, &Form());
  ASSERT_EQ(read.size(), 1u);
  // The block read back gives one top-level component. After it is parented to the report, its
  // text must equal the text written before.
  static_cast<TControl*>(read[0])->SetParent(Form().Report());
  EXPECT_EQ(Form().ComponentAsText(read[0]), text);
  EXPECT_EQ(Form().FindComponent("qrLabel1")->ClassName(), "TAQRLabel");
}

}  // namespace

namespace {

// A form owned elsewhere may be freed before its document (the sanitizer
// run catches a document that still reaches it).
TEST(ReportDocumentTest, AFormFreedByItsOwnerFirstLeavesTheDocumentSafe) {
  // The owner lives on the heap so that it can be freed in the middle of the test. After
  // owner.reset(), HasForm must report that the form is gone.
  auto owner = std::make_unique<TComponent>(nullptr);
  TReportDocument doc(owner.get());
  EXPECT_EQ(doc.Form().Owner(), owner.get());
  EXPECT_TRUE(doc.HasForm());
  doc.NewReport(true);
  owner.reset();
  EXPECT_FALSE(doc.HasForm());
}

}  // namespace
