// What the designer's window tests share: the application, the recorded
// dialogs, a fresh variable store, and clicks on the entries of a list.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <memory>

#include "ChooserForm.h"
#include "Dialogs.h"
#include "StdCtrls.h"
#include "VclTesting.h"
#include "ScriptSession.h"
#include "prExpr.h"

class DesignerTest : public ::testing::Test {
protected:
  void SetUp() override {
    VclTest::StartApplication();
    auto recorder = std::make_unique<TRecordingDialogHandler>();
    Dialogs = recorder.get();
    Scope = std::make_unique<TDialogHandlerScope>(std::move(recorder));
    GlobalExprVar().Clear();
    ScriptSession().InteractiveErrors = false;
  }
  void TearDown() override {
    VclTest::Pump();
    GlobalExprVar().Clear();
    Scope.reset();
  }

  TRecordingDialogHandler* Dialogs = nullptr;
  std::unique_ptr<TDialogHandlerScope> Scope;
};

// The centre of an entry in the list's viewport, scrolled into view.
inline QPoint EntryPoint(TListBox* list, int index) {
  auto* w = static_cast<QListWidget*>(list->Widget());
  w->scrollToItem(w->item(index));
  return w->visualItemRect(w->item(index)).center();
}

inline QWidget* ListViewport(TListBox* list) { return static_cast<QListWidget*>(list->Widget())->viewport(); }

inline void ClickEntry(TListBox* list, int index) {
  QTest::mouseClick(ListViewport(list), Qt::LeftButton, {}, EntryPoint(list, index));
  VclTest::Pump();
}

inline void DoubleClickEntry(TListBox* list, int index) {
  const QPoint p = EntryPoint(list, index);
  QTest::mouseClick(ListViewport(list), Qt::LeftButton, {}, p);
  QTest::mouseDClick(ListViewport(list), Qt::LeftButton, {}, p);
  VclTest::Pump();
}

// The index of the first entry that begins with prefix; -1 when none does.
inline int EntryIndex(TListBox* list, const AnsiString& prefix) {
  for (int i = 0; i < list->Items()->Count(); ++i)
    if (list->Items()->Strings(i).rfind(prefix, 0) == 0) return i;
  return -1;
}

// One use of a chooser as a user makes it: once its modal form of the class
// shows, the entry that begins with prefix is clicked (empty: none is) and
// act finishes the choice; open() opens the chooser and gives its answer.
struct TChooserRun {
  AnsiString Text;  // what the chooser answered
  TPoint At;        // where its form stood
  TForm* Form = nullptr;
  bool Ran = false;
};
inline TChooserRun RunChooser(const char* className, const AnsiString& prefix,
                              const std::function<void(TChooserForm*, int)>& act,
                              const std::function<AnsiString()>& open) {
  TChooserRun run;
  auto ran = VclTest::WhenModal(className, [&](TForm* f) {
    auto* form = static_cast<TChooserForm*>(f);
    run.Form = form;
    run.At = {form->Left(), form->Top()};
    const int i = prefix.empty() ? 0 : EntryIndex(form->ListBox1(), prefix);
    if (i < 0) {
      ADD_FAILURE() << "no entry " << prefix;
      return form->Close();
    }
    if (!prefix.empty()) ClickEntry(form->ListBox1(), i);
    act(form, i);
  });
  run.Text = open();
  run.Ran = *ran;
  return run;
}
