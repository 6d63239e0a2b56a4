#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "base/Windows.h"
#include "calibration/FrmVerify.h"
#include "live/FrmDiagnostics.h"
#include "platform/Auxlib.h"
#include "tests/app/GuardFixture.h"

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

}  // namespace
