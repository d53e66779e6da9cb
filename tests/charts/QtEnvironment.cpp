// The tests' Qt application, made before any test and destroyed after the
// last one while Qt's own globals still exist: the user-interface layer's
// application, made on first use and destroyed among the static objects,
// crashes at exit, which would fail the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    // The settings the user-interface layer would make: headless, fonts at 96 per inch.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[16] = "charts_tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApp;
};

const auto* const QtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
