// What the designer's window tests share: the application, the recorded
// dialogs, a fresh variable store, and clicks on the entries of a list.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <memory>

#include "Dialogs.h"
#include "StdCtrls.h"
#include "VclTesting.h"
#include "prExpr.h"

class DesignerTest : public ::testing::Test {
protected:
  void SetUp() override {
    VclTest::StartApplication();
    auto recorder = std::make_unique<TRecordingDialogHandler>();
    Dialogs = recorder.get();
    Scope = std::make_unique<TDialogHandlerScope>(std::move(recorder));
    GlobalExprVar().Clear();
    InteractiveErrors = false;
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
