// A report form "A_ReportForm" owned by the application, the recording
// dialog service and a fresh temporary directory, for the script tests that
// reach components, datasets and files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Dialogs.h"
#include "TestDirs.h"
#include "E_PropsRep.h"
#include "Forms.h"
#include "ScriptTestSupport.h"

class ScriptAppTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    auto recorder = std::make_unique<TRecordingDialogHandler>();
    Dialogs = recorder.get();
    DialogScope = std::make_unique<TDialogHandlerScope>(std::move(recorder));
    DefaultFormName() = "A_reportForm";
    Report = Application()->CreateForm<TForm>();
    Report->SetName("A_ReportForm");
  }
  void TearDown() override {
    delete Report;  // frees every component of the report
    DialogScope.reset();
    ScriptTest::TearDown();
  }

  std::string PathOf(const std::string& name) const { return (Dir / name).string(); }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  TRecordingDialogHandler* Dialogs = nullptr;
  std::unique_ptr<TDialogHandlerScope> DialogScope;
  TForm* Report = nullptr;
  vorda::test::TTempDir Temp{"script-test"};
  const std::filesystem::path Dir = Temp.Path();
};
