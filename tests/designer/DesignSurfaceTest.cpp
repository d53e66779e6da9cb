// The design surface's state over a report document: placing components, the
// point a program places at, deleting with the selection, the frames that are
// no components of the report, and what loads, saves and the form's own
// events do to the selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DesignKinds.h"
#include "DesignSurface.h"
#include "DesignerWindows.h"
#include "Dialogs.h"
#include "E_PropsRep.h"
#include "ExtCtrls.h"
#include "QRChart.h"
#include "ReportDocument.h"
#include "ReportHost.h"
#include "RunDriver.h"
#include "Streaming.h"
#include "TestDirs.h"

namespace fs = std::filesystem;

namespace {

// A new report with the designer's windows and its surface around it, the
// dialogs recorded.
class DesignSurfaceTest : public ::testing::Test {
protected:
  DesignSurfaceTest() : Dialogs(MakeHandler()) { Doc.NewReport(true); }

  std::unique_ptr<TDialogHandler> MakeHandler() {
    auto handler = std::make_unique<TRecordingDialogHandler>();
    Recorder = handler.get();
    return handler;
  }
  TA_ReportForm& Form() { return Doc.Form(); }
  TControl* Control(const AnsiString& name) { return dynamic_cast<TControl*>(Form().FindComponent(name)); }

  vorda::test::TTempDir Dir{"design-surface"};
  TRecordingDialogHandler* Recorder = nullptr;
  TDialogHandlerScope Dialogs;
  TReportDocument Doc;
  TDesignSurface Surface{Doc.Form()};
  TReportWindowsScope Windows{Doc, std::make_unique<TDesignerWindows>(Surface)};
};

TEST_F(DesignSurfaceTest, NewComponentsGetTheirFirstSettings) {
  TControl* detail = Control("QRBand4");
  auto* label = static_cast<TQRLabel*>(Form().CreateComponent(detail, DesignKind::Label));
  EXPECT_FALSE(label->AutoSize());
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(label->Width(), 60);
  EXPECT_FALSE(label->WordWrap());
  auto* memo = static_cast<TQRMemo*>(Form().CreateComponent(detail, DesignKind::Memo));
  EXPECT_EQ(memo->Lines()->Text(), "qrMemo1\r\n");
  EXPECT_EQ(memo->Width(), 60);
  EXPECT_TRUE(memo->Transparent());
  auto* shape = static_cast<TQRShape*>(Form().CreateComponent(detail, DesignKind::Shape));
  EXPECT_EQ(shape->Pen()->Width(), 2);
  EXPECT_EQ(shape->Height(), 25);
  auto* barcode = static_cast<TQRBarcode*>(Form().CreateComponent(detail, DesignKind::Barcode));
  EXPECT_EQ(barcode->Height(), 35);
  EXPECT_EQ(barcode->BarText(), "1234567890123");
  barcode->OnMouseDown(barcode, mbLeft, TShiftState{}, 1, 1);
  EXPECT_EQ(Surface.PreferredHit(), barcode);
  auto* chart = static_cast<TQRChart*>(Form().CreateComponent(detail, DesignKind::Chart));
  EXPECT_EQ(chart->Width(), 370);
  EXPECT_EQ(chart->Height(), 200);
  TQRDBChart* inner = chart->Chart();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Name(), "qrChart1_QRDBChart");
  EXPECT_EQ(inner->Owner(), &Form());
  EXPECT_FALSE(inner->Visible());
  EXPECT_EQ(inner->Left(), chart->Left());
  EXPECT_EQ(inner->Width(), 370);
  // A freed barcode is no preferred hit any more.
  delete barcode;
  EXPECT_EQ(Surface.PreferredHit(), nullptr);
}

// A program's CREATE places at the screen point (1, 1), which becomes the
// surface's DownPoint.
TEST_F(DesignSurfaceTest, CreateLikeTheScriptAtScreenPointOneOne) {
  TControl* detail = Control("QRBand4");
  TReportHost host(Doc);
  EXPECT_EQ(host.CreateComponent(DesignKind::Label, detail), "qrLabel1");
  auto* label = Control("qrLabel1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(Surface.DownPoint.X, 1);
  EXPECT_EQ(Surface.DownPoint.Y, 1);
  const TPoint expected = detail->ScreenToClient(TPoint{1, 1});
  EXPECT_EQ(label->Left(), expected.X);
  EXPECT_EQ(label->Top(), expected.Y);
  Surface.DeleteComponent(label);
  EXPECT_EQ(Form().FindComponent("qrLabel1"), nullptr);
  EXPECT_EQ(Form().CreateComponent(detail, DesignKind::Label)->Name(), "qrLabel1");
  // The surface's own placing takes its DownPoint.
  Surface.DownPoint = detail->ClientToScreen(TPoint{40, 5});
  auto* placed = static_cast<TControl*>(Surface.CreateComponent(detail, DesignKind::Shape));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Left(), 40);
  EXPECT_EQ(placed->Top(), 5);
}

TEST_F(DesignSurfaceTest, DeletingTakesChildrenAndInnerChartsButNeverTheReport) {
  TControl* title = Control("QRBand2");
  auto* chart = static_cast<TControl*>(Form().CreateComponent(title, DesignKind::Chart));
  Form().CreateComponent(title, DesignKind::Label);
  Surface.SetCurrentComponent(chart);
  Surface.MultiSelection = {"qrLabel1", "qrChart1"};
  Surface.DeleteComponent(chart);
  EXPECT_EQ(Form().FindComponent("qrChart1"), nullptr);
  EXPECT_EQ(Form().FindComponent("qrChart1_QRDBChart"), nullptr);
  EXPECT_EQ(Surface.CurrentComponent(), nullptr);
  EXPECT_EQ(Surface.MultiSelection, std::vector<AnsiString>{"qrLabel1"});

  Surface.DeleteComponent(title);
  EXPECT_EQ(Form().FindComponent("QRBand2"), nullptr);
  EXPECT_EQ(Form().FindComponent("qrLabel1"), nullptr);

  TQuickRep* report = Form().Report();
  Surface.DeleteComponent(report);
  EXPECT_EQ(Form().FindComponent("QuickRep1"), report);
  EXPECT_EQ(Form().Report(), report);
}

// The file name of an unnamed report comes from the designer's save dialog.
TEST_F(DesignSurfaceTest, SavingWithoutANameAsksForOneAndACancelSavesNothing) {
  TReportDocument& doc = Doc;
  doc.ReportModified = true;
  EXPECT_FALSE(doc.SaveReport());
  EXPECT_TRUE(doc.ReportModified);
  EXPECT_EQ(doc.SaveCaption(), "&Save");
  ASSERT_EQ(Recorder->Records.size(), 1u);
  EXPECT_EQ(Recorder->Records[0].Kind, TRecordingDialogHandler::dkFileDialog);

  Recorder->FileAnswers.push_back((Dir.Path() / "chosen.rp").string());
  EXPECT_TRUE(doc.SaveReport());
  EXPECT_TRUE(fs::exists(Dir.Path() / "chosen.rp"));
  EXPECT_TRUE(fs::exists(Dir.Path() / "chosen.pr"));
  EXPECT_EQ(doc.CurrentFileName(), "chosen.rp");

  // Save as asks again and saves under the new name.
  Recorder->FileAnswers.push_back((Dir.Path() / "other.rp").string());
  EXPECT_TRUE(SaveReportAs(doc));
  EXPECT_TRUE(fs::exists(Dir.Path() / "other.rp"));
  EXPECT_EQ(doc.CurrentFileName(), "other.rp");
  EXPECT_FALSE(SaveReportAs(doc));
  EXPECT_EQ(doc.CurrentFileName(), "other.rp");
}

TEST_F(DesignSurfaceTest, ALoadedReportIsSelectedAndANewOneIsNot) {
  Doc.SetE_File((Dir.Path() / "w.rp").string());
  ASSERT_TRUE(Doc.SaveReport());
  Surface.Select(Control("QRBand4"));
  Doc.LoadReport((Dir.Path() / "w.rp").string());
  EXPECT_EQ(Surface.CurrentComponent(), Form().Report());
  EXPECT_TRUE(Surface.Frames().empty());
  Surface.Select(Control("QRBand4"));
  Doc.NewReport(true);
  EXPECT_EQ(Surface.CurrentComponent(), nullptr);
  EXPECT_TRUE(Surface.Frames().empty());
  EXPECT_TRUE(Recorder->Texts().empty());
}

// Frames are the surface's controls, shown on the selected control's parent:
// nothing of the report names, stores or lists them.
TEST_F(DesignSurfaceTest, FramesAreNoComponentsOfTheReport) {
  TControl* detail = Control("QRBand4");
  auto* label = static_cast<TControl*>(Form().CreateComponent(detail, DesignKind::Label));
  auto* shape = static_cast<TControl*>(Form().CreateComponent(detail, DesignKind::Shape));
  const AnsiString before = ComponentToText(&Form());
  Surface.Select(label);
  Surface.SingleSelect = false;
  Surface.Select(shape);
  ASSERT_EQ(Surface.Frames().size(), 2u);
  EXPECT_EQ(Surface.Frames()[0]->Name(), "Bevel1");
  EXPECT_EQ(Surface.Frames()[1]->Name(), "Bevel2");
  EXPECT_EQ(Surface.SelectionFrame(), Surface.Frames()[1]);
  EXPECT_EQ(Surface.MultiSelection, (std::vector<AnsiString>{"qrLabel1", "qrShape1"}));
  TControl* frame = Surface.SelectionFrame();
  EXPECT_EQ(frame->Parent(), detail);
  EXPECT_EQ(frame->Hint(), "qrShape1");
  EXPECT_EQ(frame->Left(), shape->Left() - 1);
  EXPECT_EQ(frame->Width(), shape->Width() + 3);
  EXPECT_EQ(frame->Height(), shape->Height() + 3);

  EXPECT_EQ(Form().FindComponent("Bevel1"), nullptr);
  EXPECT_EQ(ComponentToText(&Form()), before);
  EXPECT_EQ(Form().ComponentAsText(detail).find("Bevel"), AnsiString::npos);
  // Saving takes the frames away as before, and the file holds none.
  Doc.SetE_File((Dir.Path() / "framed.rp").string());
  ASSERT_TRUE(Doc.SaveReport());
  EXPECT_TRUE(Surface.Frames().empty());
  EXPECT_TRUE(Surface.MultiSelection.empty());
  EXPECT_EQ(Surface.SelectionFrame(), nullptr);
  std::ifstream saved(Dir.Path() / "framed.rp", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(saved), {}};
  EXPECT_NE(bytes.find("qrShape1"), std::string::npos);
  EXPECT_EQ(bytes.find("Bevel"), std::string::npos);
}

TEST_F(DesignSurfaceTest, FramesFollowTheirControlsAndGoWithTheirParents) {
  TControl* detail = Control("QRBand4");
  auto* label = static_cast<TControl*>(Form().CreateComponent(detail, DesignKind::Label));
  Surface.Select(label);
  label->SetBounds(label->Left() + 10, label->Top() + 2, label->Width(), label->Height());
  Surface.DragState = 0;
  Surface.EndDragOperation();
  EXPECT_EQ(Surface.DragState, -1);
  EXPECT_EQ(Surface.SelectionFrame()->Left(), label->Left() - 1);
  EXPECT_EQ(Surface.SelectionFrame()->Top(), label->Top() - 1);
  // The band takes the label and the frame shown on it along.
  Form().DeleteComponent(detail);
  EXPECT_EQ(Surface.CurrentComponent(), nullptr);
  EXPECT_EQ(Surface.SelectionFrame(), nullptr);
  EXPECT_TRUE(Surface.Frames().empty());
}

// A save and a run end a drag first, as the designer's windows are told.
TEST_F(DesignSurfaceTest, SavesAndRunsEndADrag) {
  Surface.Select(Control("QRBand4"));
  Surface.DragState = 2;
  Doc.SetE_File((Dir.Path() / "drag.rp").string());
  ASSERT_TRUE(Doc.SaveReport());
  EXPECT_EQ(Surface.DragState, -1);
  Surface.DragState = 3;
  TReportRun run(Doc);
  run.Prepare();
  EXPECT_EQ(Surface.DragState, -1);
  run.Restore();
  EXPECT_TRUE(Recorder->Texts().empty());
}

// The form's stored handlers tell the surface of activation and closing.
TEST_F(DesignSurfaceTest, TheFormsEventsReachTheSurface) {
  Surface.SetCurrentComponent(Control("QRBand4"));
  Surface.Busy = true;
  Form().OnActivate(&Form());
  EXPECT_FALSE(Surface.Busy);
  EXPECT_EQ(Surface.CurrentComponent(), nullptr);
  Surface.DragState = 1;
  Surface.ButtonDown = true;
  Form().OnDeactivate(&Form());
  EXPECT_TRUE(Surface.Busy);
  EXPECT_EQ(Surface.DragState, -1);
  EXPECT_FALSE(Surface.ButtonDown);
  Surface.Busy = false;
  TCloseAction action = caHide;
  Form().OnClose(&Form(), action);
  EXPECT_TRUE(Surface.Busy);
}

// A report form owned by the application, as programs and the property access
// find it by name.
TEST(DesignSurfaceAppFormTest, ThePropertyAccessFindsNoFrameAndTheFormMayGoFirst) {
  DefaultFormName() = "A_ReportForm";
  TReportDocument doc(Application());
  doc.NewReport(true);
  auto surface = std::make_unique<TDesignSurface>(doc.Form());
  auto* detail = dynamic_cast<TControl*>(doc.Form().FindComponent("QRBand4"));
  surface->Select(detail);
  ASSERT_NE(surface->SelectionFrame(), nullptr);
  EXPECT_TRUE(CompExists("QRBand4", "SELF"));
  EXPECT_FALSE(CompExists("Bevel1", "SELF"));
  EXPECT_FALSE(CompExists("Bevel1", "A_ReportForm"));
  // The application frees the form before the surface: the surface lets go.
  delete &doc.Form();
  EXPECT_EQ(surface->Form(), nullptr);
  EXPECT_EQ(surface->CurrentComponent(), nullptr);
  EXPECT_TRUE(surface->Frames().empty());
  EXPECT_FALSE(doc.HasForm());
  surface.reset();
  DefaultFormName().clear();
}

}  // namespace
