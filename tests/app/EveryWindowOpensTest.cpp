// Every tool window that a unit can reach opens from the main window's
// commands against the simulated instrument, and in simulation, without a
// message box or an error-log line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <bit>

#include "app/FrmVNLmain.h"
#include "app/ToolWindowCommands.h"
#include "app/WindowTable.h"
#include "base/Codes.h"
#include "base/Globals.h"
#include "connection/FrmNormalOrFork.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/ConnectedUnit.h"
#include "device/UnitTypes.h"
#include "support/QtPrinters.h"
#include "tests/app/EachUnitFixture.h"
#include "windows/Windows.h"

namespace {

struct WindowCommand {
  const char* menuItem;  // the item that must be visible and enabled for the unit
  std::function<void()> run;
};

// The launcher pictures and the Window and Tools menu items that open a
// tool window.
const WindowCommand kCommands[] = {
    {"MnuBoardCfg", picBoardConfiguration_Click},
    {"MnuAlarms", MnuAlarms_Click},
    {"MnuSpecial", MnuSpecial_Click},
    {"MnuDensReferral", MnuDensReferral_Click},
    {"MnuRefViscosity", MnuRefViscosity_Click},
    {"MnuLive", picDataLogging_Click},
    {"MnuDiags", picDiagnostics_Click},
    {"MnuStatus", MnuStatus_Click},
    {"MnuWorking", MnuWorking_Click},
    {"MnuVerify", MnuVerify_Click},
    {"MnuDetails", picTransducerDetails_Click},
    {"MnuRegDL", picRegisterDumpLoad_Click},
    {"MnuRegRW", MnuRegRW_Click},
    {"MnuDirect", MnuDirect_Click},
    {"MnuHealth", MnuHealth_Click},
};

// Messages that every unit shows in the situation: the health check's dump
// question and its end, and the notice of the windows that simulation cannot
// serve.
const QStringList kExplained = {QStringLiteral("Health Check Results"), QStringLiteral("Information"),
                                QStringLiteral("Simulated Board")};

class EveryWindowOpensTest : public EachUnitTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    EachUnitTest::SetUp();
    ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
    // The health check's one-second waits end at once.
    clock.SetRealWaitCap(5);
  }
  void TearDown() override {
    FrmVNLmain::SetSimulatedInstrumentChooser(nullptr);
    gDatabase().SetSimulationMode(false);
    gSimulationMode = false;
    EachUnitTest::TearDown();
  }

  static bool Reachable(const char* menuItem) {
    const QAction* item = Window<FrmVNLmain>().MenuItem(QString::fromLatin1(menuItem));
    return !item || (item->isVisible() && item->isEnabled());
  }

  // Each shown window's side bar holds its whole caption: a caption longer
  // than the bar would run into its top edge.
  static void ExpectWholeSideBarCaptions() {
    const QColor fore = UnitTypeForeColor(gConnectedUnit().UnitType());
    for (const WindowTable::Row* row : WindowTable::SideBarWindows()) {
      const QWidget* window = row->existing();
      if (!window || !window->isVisible()) continue;
      com::ControlHost& bar = *row->sideBar();
      QImage image(bar.size(), QImage::Format_RGB32);
      image.fill(UnitTypeBackColor(gConnectedUnit().UnitType()));
      bar.render(&image);
      int top = image.height();
      for (int y = 0; y < image.height() && top == image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y) == fore) top = y;
      EXPECT_GE(top, 2) << row->objectName.toStdString() << ": "
                        << UnitTypeDescription(gConnectedUnit().UnitType(), true).toStdString() << " on a bar of "
                        << image.height();
      EXPECT_LT(top, image.height()) << row->objectName.toStdString() << ": no caption";
    }
  }

  static QString ErrorLog() {
    QFile log(gErrorLogPath);
    return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
  }

  // With VARNEL_WINDOW_SHOTS naming a folder, every shown window is saved
  // there as a picture, to compare the windows' looks before and after a change.
  static void SaveShots(const char* menuItem) {
    const QString folder = qEnvironmentVariable("VARNEL_WINDOW_SHOTS");
    if (folder.isEmpty()) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString prefix = QString::fromLatin1(test->name()).replace(u'/', u'-');
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible())
        window->grab().save(QStringLiteral("%1/%2-%3-%4.png").arg(folder, prefix, QLatin1String(menuItem), window->objectName()));
  }

  // Runs every reachable command once, closing the windows after each.
  void OpenEveryWindow() {
    for (const WindowCommand& c : kCommands) {
      if (!Reachable(c.menuItem)) continue;
      SCOPED_TRACE(c.menuItem);
      dialogs.messages.clear();
      // The health check asks whether to make a dump, then says it is done.
      if (QString::fromLatin1(c.menuItem) == "MnuHealth") dialogs.AnswerMessage(Msg::No);
      c.run();
      QCoreApplication::processEvents();
      QStringList texts;
      for (const MessageRequest& m : dialogs.messages)
        if (!kExplained.contains(m.title)) texts << m.title + ": " + m.text;
      EXPECT_TRUE(texts.isEmpty()) << texts.join("\n").toStdString();
      ExpectWholeSideBarCaptions();
      SaveShots(c.menuItem);
      const QString log = ErrorLog();
      EXPECT_TRUE(log.isEmpty()) << log.toStdString();
      MnuCloseAll_Click();
      QCoreApplication::processEvents();
    }
  }
};

TEST_P(EveryWindowOpensTest, OnTheSimulatedInstrument) {
  ConnectUnit({.unitType = GetParam(), .softwareVersion = QStringLiteral("V1.12")});
  // A transducer in lock, with calibration factors for the air point checks.
  sim.SetRegister(1, 256, sim.Register(1, 256) | 1);
  for (const auto& [reg, value] : {std::pair{129, 1000.0f}, {130, 0.5f}, {132, 2.0f}})
    sim.SetRegister(1, reg, std::bit_cast<int32_t>(value));
  OpenEveryWindow();
}

TEST_P(EveryWindowOpensTest, InSimulation) {
  const int32_t unitType = GetParam();
  FrmVNLmain::SetSimulatedInstrumentChooser([unitType] {
    FrmNormalOrFork& chooser = Window<FrmNormalOrFork>();
    chooser.Form_Activate();
    ChooserButton(chooser, unitType)->click();
    chooser.BtnOK_Click();
  });
  Window<FrmVNLmain>().MenuItem("MnuSimulate")->trigger();
  ASSERT_TRUE(gSimulationMode);
  Connect(QStringLiteral("1"), QStringLiteral("1"));
  ASSERT_TRUE(gConnectedUnit().Identified());
  ASSERT_EQ(gConnectedUnit().UnitType(), unitType);
  Comms().hide();
  dialogs.messages.clear();
  OpenEveryWindow();
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, EveryWindowOpensTest,
                         ::testing::Values(kUnitLegacy, kUnitTR21Standard, kUnitTR21MediumQ, kUnitTR21MediumHighQ,
                                           kUnitVS31Dynamic, kUnitVS31Lenvara, kUnitVS31Quellmont, kUnitFQ11));

}  // namespace
