// The working copies window reached from the main window's menu, on the
// simulated instrument and in simulation.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "calibration/FrmWorking.h"
#include "calibration/WorkingCopies.h"
#include "device/CDatabase.h"
#include "tests/app/EachUnitFixture.h"
#include "windows/Windows.h"

namespace {

using WorkingCopies::FactorRow;
using WorkingCopies::Group;

// Turns a row's C-string tag into its register number through WorkingCopies::RegisterFromTag,
// reading the tag as Latin-1.
int16_t Reg(const char* tag) { return WorkingCopies::RegisterFromTag(QString::fromLatin1(tag)); }

class WorkingEndToEndTest : public EachUnitTest {
 protected:
  // The window is returned even when the visibility expectation fails, so the calling test goes on
  // and reports its own failures.
  FrmWorking& OpenFromMenu() {
    MnuWorking_Click();
    QCoreApplication::processEvents();  // the diagnostics window's button press is queued
    EXPECT_TRUE(WindowVisible<FrmWorking>());
    return Window<FrmWorking>();
  }
  // The register and the four data bytes (as a value) of each write request.
  std::vector<std::pair<int, int32_t>> Writes() const {
    std::vector<std::pair<int, int32_t>> out;
    for (const QByteArray& r : sim.Requests()) {
      // Only requests of at least 11 bytes whose second byte is 16 count as writes. Shorter ones,
      // and all other requests such as reads, are skipped.
      if (r.size() < 11 || uint8_t(r[1]) != 16) continue;
      // The register comes big-endian from bytes 2 and 3, so 0x00 0x8C gives 140.
      const int reg = (uint8_t(r[2]) << 8) | uint8_t(r[3]);
      uint32_t v = 0;
      // The value is assembled big-endian from bytes 7 to 10. The cast keeps its bit pattern, so a
      // float image compares as the same integer.
      for (int b = 7; b < 11; ++b) v = (v << 8) | uint8_t(r[b]);
      out.emplace_back(reg, static_cast<int32_t>(v));
    }
    return out;
  }
};

// Each case seeds every protected copy of one group with its own value and its working copy with
// another, presses that group's restore button, and then checks three things: the writes go in the
// order of WorkingCopies::Rows(), the simulated registers hold the seeded values, and the database
// reads them back bit for bit.
TEST_F(WorkingEndToEndTest, RestoreWritesThePairsInOrderAndReadsBackBitForBit) {
  struct Case {
    const char* name;
    int32_t unitType;
    Group group;
    QPushButton* FrmWorking::*button;
  };
  const Case cases[] = {
      {"K factors, legacy unit", kUnitLegacy, Group::K, &FrmWorking::BtnRestoreTrans},
      {"board factors, legacy unit", kUnitLegacy, Group::Board, &FrmWorking::BtnRestoreBoard},
      {"V factors", kUnitVS31Quellmont, Group::V, &FrmWorking::BtnRestoreVisc},
      {"kV factors", kUnitVS31Quellmont, Group::KV, &FrmWorking::btnRestoreKVFactors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectAs(c.unitType, false);
    // Each protected copy its own pattern: floats with every mantissa bit
    // in use, whole numbers for the analogue registers.
    std::vector<std::pair<int, int32_t>> expected;
    for (const FactorRow& row : WorkingCopies::Rows()) {
      if (row.group != c.group) continue;
      const int16_t working = Reg(row.workingTag);
      const int16_t wp = Reg(row.protectedTag);
      // Working registers 14 to 19 take whole numbers: with wp = 20, raw is 320. Every other
      // register gets 0x3F8ABCDE plus 0x1111 times wp, so wp = 2 gives 0x3F8ADF00 and no two
      // copies share a value.
      const bool integer = working >= 14 && working <= 19;
      const int32_t raw = integer ? 300 + wp : static_cast<int32_t>(0x3F8ABCDE + 0x1111 * wp);
      sim.SetRegister(1, wp, raw);
      // The working copy starts different from its protected copy, so a restore that wrote nothing
      // would fail the register checks.
      sim.SetRegister(1, working, integer ? 1 : 0x40490FDB);
      expected.emplace_back(working, raw);
    }
    FrmWorking& w = OpenFromMenu();
    // Cleared after opening, so Writes() sees only what the restore button sends.
    sim.ClearRequests();
    (w.*c.button)->click();
    EXPECT_EQ(Writes(), expected);
    for (const auto& [working, raw] : expected) {
      EXPECT_EQ(sim.Register(1, working), raw) << working;
      const QVariant back = gDatabase().GetValue(static_cast<int16_t>(working));
      int32_t bits = 0;
      // A float read-back is compared through its raw bits, so even a value rounded on the way
      // through the database fails.
      if (back.metaType().id() == QMetaType::Float) {
        const float f = back.toFloat();
        std::memcpy(&bits, &f, sizeof bits);
      } else {
        bits = back.toInt();
      }
      EXPECT_EQ(bits, raw) << "read back " << working;
    }
    EXPECT_TRUE(dialogs.messages.size() == 1) << "the confirmation only";
    // Each case closes its window and port and empties the messages, so the next case opens fresh.
    w.BtnOK->click();
    gCommsManager().ClosePort();
    Windows::DestroyAll();
    dialogs.messages.clear();
  }
}

class WorkingOpensForEachUnit : public WorkingEndToEndTest,
                                public ::testing::WithParamInterface<std::tuple<int32_t, bool>> {};

// Seven unit types times the two simulation settings make fourteen instances. A negative type is
// named Legacy and any other by its number.
INSTANTIATE_TEST_SUITE_P(ReachingUnits, WorkingOpensForEachUnit,
                         ::testing::Combine(::testing::Values(kUnitLegacy, kUnitTR21Standard, kUnitTR21MediumQ,
                                                              kUnitTR21MediumHighQ, kUnitVS31Lenvara,
                                                              kUnitVS31Quellmont, kUnitFQ11),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           const int32_t type = std::get<0>(info.param);
                           return std::string(std::get<1>(info.param) ? "Simulated" : "Instrument") + "Type" +
                                  (type < 0 ? std::string("Legacy") : std::to_string(type));
                         });

// Opening from the menu must leave the window enabled, fill both labels and raise no message or
// error log line. In simulation it must send no request at all.
TEST_P(WorkingOpensForEachUnit, OpensQuietlyWithItsValues) {
  const auto [type, simulated] = GetParam();
  ConnectAs(type, simulated);
  sim.ClearRequests();
  FrmWorking& w = OpenFromMenu();
  EXPECT_TRUE(w.isEnabled());
  EXPECT_FALSE(w.findChild<QLabel*>("LblK0")->text().isEmpty());
  EXPECT_FALSE(w.findChild<QLabel*>("LblPRT_WP")->text().isEmpty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(ErrorLogLines(), QStringList());
  if (simulated) {
    EXPECT_EQ(sim.RequestCount(), 0);
  }
}

}  // namespace
