// Controls and forms: parents and owners, coordinates, Qt peers, the screen,
// modal forms, combo boxes and the dialog handlers.
#include <gtest/gtest.h>

#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace {

// Records what the model asked the widget side to mirror.
class TRecordingPeer : public TControlPeer {
public:
  // The log is held by reference, so it must outlive the peer; in the test below it is declared
  // before the form that ends up owning the peer, so it is destroyed after the form.
  explicit TRecordingPeer(std::vector<AnsiString>& log) : FLog(log) {}
  // Appends every notice in call order, so a test can compare the whole sequence of property names
  // at once.
  void PropertyChanged(const AnsiString& name) override { FLog.push_back(name); }
  // Until HasLive is set this reports no live rectangle; after that it hands back Live, and the
  // form's Left, Width and Height read it, as the test below checks.
  bool LiveBounds(TRect& r) const override {
    if (!HasLive) return false;
    r = Live;
    return true;
  }
  bool HasLive = false;
  TRect Live;

private:
  std::vector<AnsiString>& FLog;
};

// Owner decides who frees a control; Parent decides where it shows and its place in the z-order.
TEST(ControlsTest, ParentIsDistinctFromOwnerAndKeepsZOrder) {
  TForm form(nullptr);
  TForm other(nullptr);
  auto* a = new TWinControl(&form);
  auto* b = new TComboBox(&form);
  auto* c = new TComboBox(&other);  // owned elsewhere, shown inside a
  a->SetParent(&form);
  b->SetParent(&form);
  c->SetParent(a);
  EXPECT_EQ(c->Owner(), &other);
  EXPECT_EQ(c->Parent(), a);
  // c is not a direct child of the form, yet ContainsControl still finds it through a.
  EXPECT_TRUE(form.ContainsControl(c));
  // Only a and b count here; c is counted under a.
  ASSERT_EQ(form.ControlCount(), 2);
  EXPECT_EQ(form.Controls(0), a);
  // BringToFront moves a to the last index, the top of the z-order; SendToBack moves it back to
  // index 0.
  a->BringToFront();
  EXPECT_EQ(form.Controls(1), a);
  a->SendToBack();
  EXPECT_EQ(form.Controls(0), a);
  // Making a its own parent would form a cycle, so the call throws EComponentError.
  EXPECT_THROW(a->SetParent(static_cast<TWinControl*>(a)), EComponentError);
  EXPECT_EQ(a->Parent(), &form);  // a refused move leaves the control where it was
  // Deleting c directly also detaches it from its parent, so a has no controls left.
  delete c;
  EXPECT_EQ(a->ControlCount(), 0);
}

TEST(ControlsTest, FreeingAPanelFreesItsChildrenAndTheyLeaveTheirOwner) {
  // Records which controls were freed, so a second free would show.
  static std::vector<AnsiString> freed;
  // The local struct cannot capture locals, which is why freed is a static the destructor can
  // reach; it is cleared at the start because a static outlives each run of the test.
  struct TTracked : TWinControl {
    using TWinControl::TWinControl;
    ~TTracked() override { freed.push_back(Name()); }
  };
  freed.clear();
  {
    TForm owner(nullptr);
    // Every control is owned by owner, but only Panel and Kept are parented to it; A and B sit in
    // Panel and C sits in A.
    auto* panel = NewControl<TTracked>(&owner, &owner, "Panel");
    auto* a = NewControl<TTracked>(&owner, panel, "A");
    NewControl<TTracked>(&owner, panel, "B");
    NewControl<TTracked>(&owner, a, "C");  // nested one level deeper
    auto* kept = NewControl<TTracked>(&owner, &owner, "Kept");
    EXPECT_EQ(owner.ComponentCount(), 5);
    // The expected order shows a control's own destructor body running before its children are
    // freed, with the last child added (B) going first and C following its parent A.
    delete panel;
    EXPECT_EQ(freed, (std::vector<AnsiString>{"Panel", "B", "A", "C"}) );
    // Freed controls also leave their owner's component list, so only Kept is left to free and
    // find.
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), kept);
    EXPECT_EQ(owner.FindComponent("A"), nullptr);
    EXPECT_EQ(owner.ControlCount(), 1);
  }
  // Freeing the owner afterwards freed only what was left.
  EXPECT_EQ(freed, (std::vector<AnsiString>{"Panel", "B", "A", "C", "Kept"}));
}

TEST(ControlsTest, ClientOriginAddsTheParentChainInScreenCoordinates) {
  TForm form(nullptr);
  form.SetBounds(100, 50, 400, 300);
  auto* panel = new TWinControl(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 20, 200, 100);
  auto* box = new TComboBox(&form);
  box->SetParent(panel);
  box->SetBounds(3, 4, 50, 21);
  // The origin sums the Left and Top of the box and of each parent: 100+10+3 = 113 and 50+20+4 =
  // 74.
  EXPECT_EQ(box->ClientOrigin(), (TPoint{113, 74}));
  // ScreenToClient subtracts that origin: 120-113 = 7 and 80-74 = 6.
  EXPECT_EQ(box->ScreenToClient(TPoint{120, 80}), (TPoint{7, 6}));
  // The panel's origin is (110, 70), so its client point (1, 1) maps to (111, 71).
  EXPECT_EQ(panel->ClientToScreen(TPoint{1, 1}), (TPoint{111, 71}));
}

TEST(ControlsTest, SettersReachThePeerAndGettersReadItsLiveState) {
  std::vector<AnsiString> log;
  TForm form(nullptr);
  auto peer = std::make_unique<TRecordingPeer>(log);
  TRecordingPeer* p = peer.get();
  // The form takes ownership of the peer; p stays usable only while the form lives.
  form.AttachPeer(std::move(peer));
  form.SetCaption("Hello");
  form.SetColor(clRed);
  // A change inside the nested font is reported as "Font", a caption change as "Text" and a Left
  // change as "Bounds".
  form.Font()->SetSize(12);
  form.SetLeft(5);
  EXPECT_EQ(log, (std::vector<AnsiString>{"Text", "Color", "Font", "Bounds"}));
  p->HasLive = true;
  // TRect holds Left, Top, Right, Bottom, so the width is 107-7 = 100 and the height is 58-8 = 50.
  p->Live = TRect{7, 8, 107, 58};  // the user moved and resized the window
  EXPECT_EQ(form.Left(), 7);
  EXPECT_EQ(form.Width(), 100);
  EXPECT_EQ(form.Height(), 50);
}

TEST(ControlsTest, ScreenTracksActiveFormAndFormsInActivationOrder) {
  auto* f1 = Application()->CreateForm<TForm>();
  auto* f2 = Application()->CreateForm<TForm>();
  int activated = 0, deactivated = 0;
  f1->OnDeactivate.Handler = [&](TObject*) { ++deactivated; };
  f2->OnActivate.Handler = [&](TObject*) { ++activated; };
  // Activating f2 deactivates f1, so each counter ends at one.
  f1->Activate();
  f2->Activate();
  EXPECT_EQ(Screen()->ActiveForm(), f2);
  EXPECT_EQ(Application()->ActiveForm(), f2);
  EXPECT_TRUE(f2->Visible());
  // Forms(0) is the form activated most recently.
  EXPECT_EQ(Screen()->Forms(0), f2);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(deactivated, 1);
  EXPECT_EQ(f1->Owner(), Application());
  // Deleting the active form leaves no active form; f1 does not take its place.
  delete f2;
  EXPECT_EQ(Screen()->ActiveForm(), nullptr);
  delete f1;
  EXPECT_EQ(Application()->MainForm(), nullptr);
}

TEST(ControlsTest, ShowModalEndsWhenAHandlerSetsTheResult) {
  TForm form(nullptr);
  int pumps = 0;
  Application()->SetProcessMessagesHook([&] {
    // The hook runs once per message pump inside ShowModal; setting the result on the third pump
    // ends the loop after exactly three pumps.
    if (++pumps == 3) form.SetModalResult(mrOk);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(pumps, 3);
  EXPECT_FALSE(form.Visible());
  Application()->SetProcessMessagesHook([&] { form.Close(); });
  // Closing during the modal loop ends it with mrCancel.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  // The hook is cleared so that later tests never call a lambda that captures this test's
  // destroyed locals.
  Application()->SetProcessMessagesHook(nullptr);
}

TEST(ControlsTest, ComboBoxTextFollowsItemsAndStyle) {
  TForm form(nullptr);
  auto* box = new TComboBox(&form);
  box->Items()->SetCommaText("alpha,beta,gamma");
  // Text is matched against the items without regard to case, and the item's own spelling becomes
  // the text.
  box->SetText("BETA");
  EXPECT_EQ(box->ItemIndex(), 1);
  EXPECT_EQ(box->Text(), "beta");  // matching item's own spelling
  box->SetText("free text");
  EXPECT_EQ(box->ItemIndex(), -1);
  // A drop-down list only shows item text, and with no item chosen the text becomes empty.
  box->SetStyle(csDropDownList);
  EXPECT_EQ(box->Text(), "");
  box->SetText("nothing");
  EXPECT_EQ(box->Text(), "");
  box->SetItemIndex(2);
  EXPECT_EQ(box->Text(), "gamma");
  // Deleting the selected item also clears the text.
  box->Items()->Delete(2);
  EXPECT_EQ(box->Text(), "");
}

TEST(DialogsTest, RecordingHandlerAnswersFromItsQueueAndRestores) {
  // The handler in place before the scope, kept so the test can check that it comes back.
  TDialogHandler* before = &DialogHandler();
  auto recorder = std::make_unique<TRecordingDialogHandler>();
  TRecordingDialogHandler* r = recorder.get();
  // Answers are taken from the front of the queue, one per MessageDlg call.
  r->Answers = {mrNo, mrYes};
  {
    // The scope installs the recorder and owns it; r is valid only inside these braces.
    TDialogHandlerScope scope(std::move(recorder));
    EXPECT_EQ(MessageDlg("Stop?", mtConfirmation, mbYesNo), mrNo);
    // ShowMessage is recorded but takes no answer, which is why the next question still gets
    // mrYes.
    ShowMessage("hello");
    EXPECT_EQ(MessageDlg("Again?", mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg("Empty queue", mtError, TMsgDlgButtons{mbOK}), mrNone);
    // The beep appears as the last record, yet Texts still lists only the four messages.
    MessageBeep();
    EXPECT_EQ(r->Texts(), (std::vector<AnsiString>{"Stop?", "hello", "Again?", "Empty queue"}));
    EXPECT_EQ(r->Records.back().Kind, TRecordingDialogHandler::dkBeep);
    EXPECT_EQ(r->Records[0].Buttons, mbYesNo);
    EXPECT_EQ(&DialogHandler(), r);
  }
  EXPECT_EQ(&DialogHandler(), before);
}

TEST(DialogsTest, BatchHandlerSaysYesWhenOfferedElseOk) {
  TBatchDialogHandler batch;
  EXPECT_EQ(batch.MessageDlg("Do you want to stop program ?", mtConfirmation, mbYesNo), mrYes);
  EXPECT_EQ(batch.MessageDlg("x", mtError, TMsgDlgButtons{mbOK}), mrOk);
  // With neither Yes nor OK offered, the batch handler answers Abort here.
  EXPECT_EQ(batch.MessageDlg("x", mtError, TMsgDlgButtons{mbAbort, mbRetry}), mrAbort);
}

TEST(DialogsTest, FileDialogsAskTheService) {
  auto recorder = std::make_unique<TRecordingDialogHandler>();
  TRecordingDialogHandler* r = recorder.get();
  r->FileAnswers = {"/tmp/a.rp"};
  // The scope is declared before the form, so the form and its dialog are freed while the recorder
  // is still installed.
  TDialogHandlerScope scope(std::move(recorder));
  TForm form(nullptr);
  auto* save = new TSaveDialog(&form);
  save->SetTitle("Save report");
  EXPECT_TRUE(save->Execute());
  EXPECT_EQ(save->FileName(), "/tmp/a.rp");
  // With no file answers left, Execute reports a cancel.
  EXPECT_FALSE(save->Execute());  // nothing left: cancelled
  // The dialog's title reaches the handler as the record's Text.
  EXPECT_EQ(r->Records[0].Text, "Save report");
  EXPECT_TRUE(save->InheritsFrom("TOpenDialog"));
}

}  // namespace
