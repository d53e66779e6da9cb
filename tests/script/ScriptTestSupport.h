// Shared helpers of the script tests: evaluate a text, catch its error text.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "ScriptSession.h"
#include "prExpr.h"

// Each test starts with an empty variable store, raising errors and fixed
// format settings, whatever the machine's locale says.
class ScriptTest : public ::testing::Test {
protected:
  void SetUp() override {
    GlobalExprVar().Clear();
    ScriptSession().InteractiveErrors = false;
    ScriptSession().StopRequested = false;
    FSavedSettings = FormatSettings();
    TFormatSettings& fs = FormatSettings();
    fs.DecimalSeparator = ',';  // the script must not depend on it
    fs.ThousandSeparator = ' ';
    fs.DateSeparator = '.';
    fs.TimeSeparator = ':';
    fs.ShortDateFormat = "dd.mm.yyyy";
    fs.LongTimeFormat = "hh:nn:ss";
  }
  void TearDown() override {
    FormatSettings() = FSavedSettings;
    ScriptSession().InteractiveErrors = false;
    ScriptSession().StopRequested = false;
    GlobalExprVar().Clear();
  }

  // The value of a statement text read as a string.
  static std::string Eval(const std::string& text) {
    IValuePtr value = ParseScriptText(text);
    if (!value) throw std::runtime_error("no value for " + text);
    return value->ReadString();
  }
  // The kind name and the string of a statement text.
  static std::string KindOf(const std::string& text) { return ValueKindName(ParseScriptText(text)->ValueKind()); }

  // The message of whatever error the text raises while parsed and read as a string.
  static std::string ErrorOf(const std::string& text) {
    try {
      IValuePtr value = ParseScriptText(text);
      if (value) value->ReadString();
    } catch (const Exception& e) {
      return e.Message;
    }
    return "<no error>";
  }

private:
  TFormatSettings FSavedSettings;
};

// Answers the stop question from a queue and records every text it showed;
// every other dialog goes to the handler that was installed before.
class TQueuedDialog {
public:
  std::deque<bool> Answers;
  std::vector<std::string> Shown;

  void Install() { FPrevious = SetDialogHandler(std::make_unique<THandler>(*this)); }
  ~TQueuedDialog() {
    if (FPrevious) SetDialogHandler(std::move(FPrevious));
  }

private:
  class THandler : public TDialogHandler {
  public:
    explicit THandler(TQueuedDialog& owner) : FOwner(owner) {}
    bool AskStopProgram(const AnsiString& message) override {
      FOwner.Shown.push_back(message + "\r" + StopProgramQuestion);
      const bool answer = !FOwner.Answers.empty() && FOwner.Answers.front();
      if (!FOwner.Answers.empty()) FOwner.Answers.pop_front();
      return answer;
    }
    TModalResult MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) override {
      return FOwner.FPrevious->MessageDlg(text, type, buttons);
    }
    void ShowMessage(const AnsiString& text) override { FOwner.FPrevious->ShowMessage(text); }
    void Beep() override { FOwner.FPrevious->Beep(); }
    bool ExecuteFileDialog(TOpenDialog& dialog, bool save) override {
      return FOwner.FPrevious->ExecuteFileDialog(dialog, save);
    }

  private:
    TQueuedDialog& FOwner;
  };
  std::unique_ptr<TDialogHandler> FPrevious;
};
