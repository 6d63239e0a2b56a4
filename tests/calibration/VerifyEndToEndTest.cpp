#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>

#include "windows/Windows.h"
#include "device/CCommsManager.h"
#include "calibration/FrmVerify.h"
#include "live/FrmDiagnostics.h"
#include "platform/Auxlib.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

namespace {

// The window opened from the menu on a unit on the simulated instrument.
class VerifyEndToEndTest : public GuardTest {
 protected:
  FrmVerify& OpenFromMenu() {
    MnuVerify_Click();
    QCoreApplication::processEvents();  // the diagnostics window's button press is queued
    EXPECT_TRUE(WindowVisible<FrmVerify>());
    return Window<FrmVerify>();
  }
};

TEST_F(VerifyEndToEndTest, FixesTravelToTheUnitAndOKEndsThem) {
  ConnectUnit({.unitType = kUnitTR21Standard});
  sim.SetRegister(1, 22, 0x04);
  FrmVerify& verify = OpenFromMenu();
  verify.activateWindow();
  QCoreApplication::processEvents();
  EXPECT_TRUE(verify.BtnFixTemperature[1]->isChecked()) << "the unit's temperature fix";

  verify.TabFixings->setCurrentIndex(1);
  verify.BtnFixLineDensity->click();
  EXPECT_EQ(sim.Register(1, 22), 0x05);
  verify.TxtLineDensity->setText("812.5");
  sim.ClearRequests();
  QTest::keyClick(verify.TxtLineDensity, Qt::Key_Return);
  float fixed = 0;
  Auxlib::InternalToFloat(sim.Register(1, 23), fixed);
  EXPECT_FLOAT_EQ(fixed, 812.5F);
  EXPECT_EQ(WritesOf(257), 0) << "live registers are written in simulation only";

  verify.BtnOK->click();
  EXPECT_EQ(sim.Register(1, 22), 0);
  EXPECT_FALSE(verify.isVisible());
  EXPECT_TRUE(Window<FrmDiagnostics>().isVisible());
}

TEST_F(VerifyEndToEndTest, MeasuredQIsTheUnitsResultWhileTheDiagnosticsPoolReadsBehind) {
  ConnectUnit({.unitType = kUnitVS31Quellmont});
  sim.SetRegister(1, 256, 0x3);
  clock.SetStep(1);  // each poll of the request bit stays within its second
  FrmVerify& verify = OpenFromMenu();
  constexpr int32_t kQ2150 = 0x45066000;
  // The unit measures for three seconds: meanwhile the comms timer refreshes
  // the diagnostics window's pool (register 265 reads 0), then the unit puts
  // its result in 265 and drops the request, just after a refresh.
  int refreshes = 0;
  double lastSecond = -1;
  clock.onSleep = [&] {
    const double second = std::floor(Clock::Timer());
    if (second == lastSecond || !(sim.Register(1, 22) & 0x08)) return;
    lastSecond = second;
    ASSERT_TRUE(gCommsManager().ReadRegisterPool());
    if (++refreshes == 3) {
      sim.SetRegister(1, 265, kQ2150);
      sim.SetRegister(1, 22, sim.Register(1, 22) & ~0x08);
    }
  };
  verify.TabFixings->setCurrentIndex(3);  // "Visc V Factors"
  clock.onSleep = nullptr;
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(verify.TxtQ->text(), "2150");
  EXPECT_EQ(sim.Register(1, 22) & 0x08, 0);
}

}  // namespace
