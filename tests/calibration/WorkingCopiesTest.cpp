/*
 * Tests moving calibration factors between their working and protected copies in a fake unit.
 * Rows() gives each factor's pair of register tags and its group. HeldCopies reads and holds each
 * copy's value and text. Transfer copies one group in one direction, writing to the unit, updating
 * the held copies and telling the view which labels to show or underline and when the buttons are
 * off. The fixture gives every register a distinct float and reads all copies through Hold, then
 * clears the logs, so each test sees only the transfer's own writes, events and dialogs, in order.
 */
#include "calibration/WorkingCopies.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calibration/FakeUnit.h"
#include "support/FakeClock.h"
#include "tests/configuration/SimulatedUnitFixture.h"
#include "windows/WindowServices.h"

namespace {

using namespace WorkingCopies;

// The status bits in register 256 that decide whether a reverse restore is allowed.
constexpr uint32_t kBit24 = 1u << 24;
constexpr uint32_t kBit25 = 1u << 25;

// What a transfer did, in order, with the clock's time of day.
struct Event {
  // A single list holds both the fake unit's writes and the view's calls, so tests can check how
  // they interleave and when they happen.
  enum Kind { Write, Show, On, Off, Disabled, Enabled } kind;
  int16_t reg = 0;
  QString text;
  double time = 0;
};

class RecordingTransferView : public TransferView {
 public:
  explicit RecordingTransferView(std::vector<Event>& events) : events_(events) {}
  void ShowCopy(int16_t reg, const QString& text) override { events_.push_back({Event::Show, reg, text, Clock::Timer()}); }
  void Underline(int16_t reg, bool on) override {
    events_.push_back({on ? Event::On : Event::Off, reg, {}, Clock::Timer()});
  }
  void EnableTransfers(bool enabled) override {
    events_.push_back({enabled ? Event::Enabled : Event::Disabled, 0, {}, Clock::Timer()});
  }

 private:
  std::vector<Event>& events_;
};

// The registers of a group's rows, in write order.
std::vector<int16_t> Registers(Group group, bool working) {
  std::vector<int16_t> out;
  for (const FactorRow& row : Rows())
    if (row.group == group) out.push_back(RegisterFromTag(QString::fromLatin1(working ? row.workingTag : row.protectedTag)));
  return out;
}

class WorkingCopiesTest : public SimulatedUnitTest {
 protected:
  void SetUp() override {
    SimulatedUnitTest::SetUp();
    // Registers come from the fake unit; the database, offline, only says
    // which apply.
    db().SetSimulationMode(false);
    gSimulationMode = false;
    gPortOpen = false;
    UnitOf(kUnitLegacy);
    // Each write reaching the fake unit's hook is logged as an event, putting writes and view
    // calls on one timeline.
    unit.afterWrite = [this](int16_t reg, const QVariant& value) {
      events.push_back({Event::Write, reg, value.toString(), Clock::Timer()});
    };
  }

  // A unit whose every factor copy holds its own single-precision value.
  void UnitOf(int32_t type, bool secondOutput = false) {
    Unit(type, secondOutput);
    for (const FactorRow& row : Rows()) {
      const int16_t working = RegisterFromTag(QString::fromLatin1(row.workingTag));
      const int16_t wp = RegisterFromTag(QString::fromLatin1(row.protectedTag));
      // Working copies hold the register plus 0.25 and protected copies the register divided by 7,
      // so a written value shows its source. For example, 192, the protected copy of 128, holds
      // about 27.43 while 128 holds 128.25.
      unit.registers[working] = QVariant::fromValue(static_cast<float>(working) + 0.25F);
      unit.registers[wp] = QVariant::fromValue(static_cast<float>(wp) / 7.0F);
    }
  }
  void Status(uint32_t word) { unit.registers[256] = QVariant::fromValue(static_cast<int32_t>(word)); }

  // The opening read of every value label.
  void Hold() {
    // Clearing first drops copies held for an earlier unit type, so rows that no longer apply are
    // not held.
    copies.Clear();
    for (const FactorRow& row : Rows()) {
      copies.Read(QString::fromLatin1(row.workingTag));
      copies.Read(QString::fromLatin1(row.protectedTag));
    }
    // The opening reads are forgotten here, so each test's logs start at the transfer.
    unit.log.clear();
    events.clear();
  }
  Outcome Run(Group group, Direction direction) { return Transfer(group, direction, copies, view); }

  std::vector<Event> Of(Event::Kind kind) const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::vector<int16_t> RegsOf(Event::Kind kind) const {
    std::vector<int16_t> out;
    for (const Event& e : Of(kind)) out.push_back(e.reg);
    return out;
  }
  bool Read256() const {
    for (int16_t r : unit.ReadRegisters())
      if (r == 256) return true;
    return false;
  }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0, 100)), 250};
  FakeUnit unit;
  HeldCopies copies;
  std::vector<Event> events;
  RecordingTransferView view{events};
};

TEST_F(WorkingCopiesTest, TagNamesTheRegisterBeforeAnyMark) {
  const struct {
    const char* tag;
    int16_t reg;
  } cases[] = {{"136*", 136}, {"20", 20}, {"437", 437}, {"", -1}, {"*", -1}, {"x12", -1}, {"99999", -1}};
  for (const auto& c : cases) EXPECT_EQ(RegisterFromTag(QString::fromLatin1(c.tag)), c.reg) << c.tag;
}

TEST_F(WorkingCopiesTest, RowsPairTheirCopies) {
  for (const FactorRow& row : Rows()) {
    const int working = RegisterFromTag(QString::fromLatin1(row.workingTag));
    const int wp = RegisterFromTag(QString::fromLatin1(row.protectedTag));
    // Protected copies sit 64 above the K working copies, 100 below the V copies and 97 below the
    // kV copies. Board factors follow no single offset, so their lists are checked outright, in
    // write order.
    switch (row.group) {
      case Group::K:
        EXPECT_EQ(wp, working + 64) << row.workingName;
        break;
      case Group::V:
        EXPECT_EQ(wp, working - 100) << row.workingName;
        break;
      case Group::KV:
        EXPECT_EQ(wp, working - 97) << row.workingName;
        break;
      case Group::Board:
        break;
    }
  }
  EXPECT_EQ(Registers(Group::Board, true), (std::vector<int16_t>{20, 21, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(Registers(Group::Board, false), (std::vector<int16_t>{64, 65, 66, 67, 68, 69, 70, 71}));
  EXPECT_EQ(Registers(Group::V, true), (std::vector<int16_t>{422, 423, 424, 426, 427, 428}));
}

TEST_F(WorkingCopiesTest, LayoutFollowsTheUnitType) {
  struct Case {
    int32_t type;
    bool vPage, kvPage;
    std::optional<bool> kvRange2;
    bool legacyRows;
  };
  const Case cases[] = {
      {kUnitLegacy, false, false, std::nullopt, true},
      {kUnitTR21Standard, false, false, std::nullopt, false},
      {kUnitTR21MediumQ, false, true, false, false},
      {kUnitTR21MediumHighQ, false, true, true, false},
      {kUnitVS31Lenvara, true, true, true, false},
      {kUnitVS31Quellmont, true, true, true, false},
      {kUnitFQ11, false, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    for (bool secondOutput : {false, true}) {
      SCOPED_TRACE(testing::Message() << "unit type " << c.type << ", second output " << secondOutput);
      Unit(c.type, secondOutput);
      const Layout layout = DecideLayout();
      EXPECT_EQ(layout.vPage, c.vPage);
      EXPECT_EQ(layout.kvPage, c.kvPage);
      EXPECT_EQ(layout.kvRange2, c.kvRange2);
      EXPECT_EQ(layout.legacyLegends, c.legacyRows);
      EXPECT_EQ(layout.analogue3Rows, c.legacyRows);
      // The second analogue rows appear on the legacy type, or on any type once the second output
      // is set.
      EXPECT_EQ(layout.analogue2Rows, c.type == kUnitLegacy || secondOutput) << "register 11 decides";
    }
  }
  // Only the engineer status is changed between these two checks, and it alone flips whether the
  // reverse buttons show.
  SetEngineerStatus(false);
  EXPECT_FALSE(DecideLayout().reverseButtons);
  SetEngineerStatus(true);
  EXPECT_TRUE(DecideLayout().reverseButtons);
}

TEST_F(WorkingCopiesTest, ReadHoldsTheRawValueAndShowsSixDecimals) {
  unit.registers[130] = QVariant::fromValue(0.0025F);
  unit.registers[131] = QVariant::fromValue(-1.5E-05F);
  unit.failingReads = {132};
  // Read returns the value with at most six decimals and no trailing zeros, so -1.5E-05 becomes
  // -0.000015.
  EXPECT_EQ(copies.Read("130"), "0.0025");
  EXPECT_EQ(copies.Read("131"), "-0.000015");
  EXPECT_EQ(copies.Read("132"), "") << "a failed read is shown empty, not as 0";
  Unit(kUnitTR21Standard);
  // A row that does not apply to the unit type is neither read nor held. A failed read is still
  // held, as a null value with empty text.
  EXPECT_EQ(copies.Read("133*"), "") << "K20A does not apply to a Veltrix unit";
  EXPECT_EQ(copies.Find(133), nullptr);
  ASSERT_NE(copies.Find(131), nullptr);
  EXPECT_EQ(copies.Find(131)->value.metaType().id(), QMetaType::Float) << "held as the unit gave it";
  EXPECT_TRUE(copies.Find(132)->value.isNull());
  EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{130, 131, 132}));
}

TEST_F(WorkingCopiesTest, CancelWritesNothing) {
  Status(kBit24 | kBit25);
  Hold();
  for (Direction direction : {Direction::Restore, Direction::ReverseRestore}) {
    // Cancel on the confirmation stops either direction before any write or label change.
    dialogs.AnswerMessage(Msg::Cancel);
    EXPECT_EQ(Run(Group::Board, direction), Outcome::Cancelled);
    EXPECT_EQ(dialogs.LastMessage().title, "WARNING!");
    EXPECT_EQ(dialogs.LastMessage().style, Msg::OKCancel | Msg::Exclamation);
  }
  EXPECT_TRUE(unit.Writes().empty());
  EXPECT_TRUE(events.empty()) << "no label changes";
  EXPECT_EQ(dialogs.messages[0].text,
            "Restoring the protected copies will REPLACE the working copies and their original value will be lost. "
            "Proceed?");
  EXPECT_EQ(dialogs.messages[1].text,
            "Transferring the working copies will REPLACE the protected copies and their original value will be "
            "lost. Proceed?");
}

TEST_F(WorkingCopiesTest, ProtectionOnRefusesReverseRestoreWithoutAQuestion) {
  struct Case {
    int32_t type;
    Group group;
    uint32_t status;
    const char* refusal;  // empty: allowed
  };
  // The status bit that allows a reverse restore depends on unit and group. On the legacy type, K
  // is allowed with bit 25 alone and refused with bit 24 alone; on the standard type it is the
  // other way round. kV is allowed with bit 24. A refused case shows one error instead of the
  // confirmation.
  const Case cases[] = {
      {kUnitLegacy, Group::Board, kBit25, "Board factors"},
      {kUnitVS31Quellmont, Group::V, kBit25, "VFactors"},
      {kUnitVS31Quellmont, Group::KV, 0, "kV Factors"},
      {kUnitTR21Standard, Group::K, kBit25, "KFactors"},
      {kUnitLegacy, Group::K, kBit24, "KFactors"},
      {kUnitLegacy, Group::K, kBit25, ""},
      {kUnitTR21Standard, Group::K, kBit24, ""},
      {kUnitVS31Quellmont, Group::KV, kBit24, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit type " << c.type << ", group " << static_cast<int>(c.group)
                                    << ", status " << c.status);
    UnitOf(c.type);
    Status(c.status);
    Hold();
    dialogs.messages.clear();
    const Outcome outcome = Run(c.group, Direction::ReverseRestore);
    ASSERT_EQ(dialogs.messages.size(), 1);
    if (*c.refusal) {
      EXPECT_EQ(outcome, Outcome::Refused);
      EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("Write protection is active. %1 cannot be transferred in "
                                                           "that direction.")
                                                .arg(QString::fromLatin1(c.refusal)));
      EXPECT_EQ(dialogs.LastMessage().title, "General Error");
      EXPECT_EQ(dialogs.LastMessage().style, Msg::OKOnly | Msg::Exclamation);
      EXPECT_TRUE(unit.Writes().empty());
    } else {
      EXPECT_EQ(outcome, Outcome::Done);
      EXPECT_EQ(dialogs.LastMessage().title, "WARNING!");
      EXPECT_FALSE(unit.Writes().empty());
    }
    EXPECT_EQ(unit.ReadRegisters(), std::vector<int16_t>{256}) << "the status is read first, and afresh";
  }
}

TEST_F(WorkingCopiesTest, UnreadableStatusRefusesReverseRestore) {
  Status(kBit24 | kBit25);
  // The stored word has both bits set, yet a failed read of 256 still refuses the transfer.
  unit.failingReads = {256};
  Hold();
  EXPECT_EQ(Run(Group::Board, Direction::ReverseRestore), Outcome::Refused);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text,
            "Write protection is active. Board factors cannot be transferred in that direction.");
  EXPECT_TRUE(unit.Writes().empty());
}

TEST_F(WorkingCopiesTest, RestoreNeverTestsProtection) {
  Status(0);
  Hold();
  for (Group group : {Group::K, Group::Board}) {
    EXPECT_EQ(Run(group, Direction::Restore), Outcome::Done);
  }
  UnitOf(kUnitVS31Quellmont);
  Hold();
  // V and then kV on a viscometer: six working registers each, written in row order, and 256 is
  // never read for a restore.
  for (Group group : {Group::V, Group::KV}) EXPECT_EQ(Run(group, Direction::Restore), Outcome::Done);
  EXPECT_FALSE(Read256());
  EXPECT_EQ(unit.WrittenRegisters(), (std::vector<int16_t>{422, 423, 424, 426, 427, 428, 437, 438, 439, 441, 442, 443}));
}

TEST_F(WorkingCopiesTest, RestoreWritesEachHeldCopyAndCopiesItsText) {
  Hold();
  // The protected copies' held values are written to the working copies, so the unit is written
  // but never read.
  EXPECT_EQ(Run(Group::K, Direction::Restore), Outcome::Done);
  ASSERT_EQ(unit.WrittenRegisters(), Registers(Group::K, true)) << "K20A to K21B apply to a legacy unit";
  for (const FakeUnit::Access& write : unit.Writes()) {
    // In group K the source is 64 above the working register, so each write must carry that
    // protected register's float.
    const QVariant wp = unit.registers.at(static_cast<int16_t>(write.reg + 64));
    EXPECT_EQ(write.value.metaType().id(), QMetaType::Float);
    EXPECT_EQ(write.value.toFloat(), wp.toFloat()) << write.reg;
  }
  EXPECT_TRUE(unit.ReadRegisters().empty()) << "no factor is read again";
  const std::vector<Event> shown = Of(Event::Show);
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0].reg, 128);
  // Each shown label takes the source's held text, and the destination's held value becomes the
  // written value.
  EXPECT_EQ(shown[0].text, copies.Find(192)->text);
  EXPECT_EQ(copies.Find(128)->value, copies.Find(192)->value) << "the destination holds the value written";
  EXPECT_TRUE(dialogs.messages.size() == 1) << "the confirmation only";
}

TEST_F(WorkingCopiesTest, VeltrixSkipsTheLegacyRowsSilently) {
  UnitOf(kUnitTR21Standard);
  Hold();
  Run(Group::K, Direction::Restore);
  // On the standard type only 128 to 132 apply, and the other K rows are dropped without any
  // message beyond the confirmation.
  EXPECT_EQ(unit.WrittenRegisters(), (std::vector<int16_t>{128, 129, 130, 131, 132}));
  EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(WorkingCopiesTest, KAndBoardUnderlinesStayUntilTheNextWholeSecond) {
  for (Group group : {Group::K, Group::Board}) {
    SCOPED_TRACE(static_cast<int>(group));
    Hold();
    Run(group, Direction::Restore);
    const std::vector<Event> writes = Of(Event::Write);
    const std::vector<Event> offs = Of(Event::Off);
    ASSERT_FALSE(writes.empty());
    ASSERT_EQ(offs.size(), Of(Event::On).size());
    EXPECT_EQ(RegsOf(Event::Off), RegsOf(Event::On));
    const double last = writes.back().time;
    for (const Event& off : offs) {
      // Underlines end at the first whole second after the last write. A last write at x.85 ends
      // them between x+1.0 and x+1.85.
      EXPECT_EQ(std::floor(off.time), std::floor(last) + 1) << "the next whole second, at most one second later";
      EXPECT_LE(off.time - last, 1.0);
    }
  }
}

TEST_F(WorkingCopiesTest, VAndKVUnderlinesEndWithEachRange) {
  UnitOf(kUnitVS31Quellmont);
  for (Group group : {Group::V, Group::KV}) {
    SCOPED_TRACE(static_cast<int>(group));
    Hold();
    Run(group, Direction::Restore);
    // On, on, on, off x3, on, on, on, off x3: the first range is plain again
    // before the second is written, and no wait for the clock.
    std::vector<Event::Kind> kinds;
    for (const Event& e : events)
      if (e.kind == Event::On || e.kind == Event::Off) kinds.push_back(e.kind);
    using K = Event::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::On, K::On, K::On, K::Off, K::Off, K::Off, K::On, K::On, K::On, K::Off, K::Off,
                                     K::Off}));
    // The last event has the last write's time, so nothing waits after the second range.
    EXPECT_EQ(events.back().time, Of(Event::Write).back().time);
  }
}

TEST_F(WorkingCopiesTest, ReverseRestoreWritesBackWhatTheRestoreWrote) {
  Status(kBit24 | kBit25);
  Hold();
  // A restore makes each working copy hold its protected value, so the reverse must write those
  // same values back into the protected registers.
  Run(Group::Board, Direction::Restore);
  std::vector<QVariant> restored;
  for (const FakeUnit::Access& w : unit.Writes()) restored.push_back(w.value);
  unit.log.clear();
  Run(Group::Board, Direction::ReverseRestore);
  ASSERT_EQ(unit.WrittenRegisters(), Registers(Group::Board, false));
  std::vector<QVariant> reversed;
  for (const FakeUnit::Access& w : unit.Writes()) reversed.push_back(w.value);
  EXPECT_EQ(reversed, restored);
}

TEST_F(WorkingCopiesTest, FactorWithoutAKnownSourceIsSkippedAndNamed) {
  Status(kBit24 | kBit25);
  // 193 fails to read, so K1 (129) has no source for a restore, and 129 was unsupported when held,
  // so it has none for the reverse. Of the nine legacy K rows, eight are written each way, sixteen
  // writes in all, and each run names K1 in one report.
  unit.failingReads = {193};
  unit.unsupported = {129};  // K1's working copy: the unit had no such register when read
  Hold();
  unit.unsupported.clear();
  Run(Group::K, Direction::Restore);
  Run(Group::K, Direction::ReverseRestore);
  const std::vector<int16_t> written = unit.WrittenRegisters();
  EXPECT_EQ(std::count(written.begin(), written.end(), 129), 0) << "its protected copy failed to read";
  EXPECT_EQ(std::count(written.begin(), written.end(), 193), 0) << "its working copy was never read";
  EXPECT_EQ(written.size(), 16u);
  int reports = 0;
  for (const MessageRequest& m : dialogs.messages)
    if (m.title == "General Error") {
      ++reports;
      EXPECT_EQ(m.text, "These factors were not transferred because the unit gave no value for them: K1.");
      EXPECT_EQ(m.style, Msg::Exclamation);
    }
  EXPECT_EQ(reports, 2);
  const std::vector<int16_t> shown = RegsOf(Event::Show);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 129), 0);
}

TEST_F(WorkingCopiesTest, FailedWriteKeepsTheDestinationAndIsReported) {
  Status(kBit24 | kBit25);
  Hold();
  const HeldCopies::Copy before = *copies.Find(130);
  // Failed writes to 130 and 131 leave their labels, underlines and held copies as they were, and
  // both factors are named in one report.
  unit.failingWrites = {130, 131};
  Run(Group::K, Direction::Restore);
  EXPECT_EQ(RegsOf(Event::Show), (std::vector<int16_t>{128, 129, 132, 133, 134, 135, 136}));
  EXPECT_EQ(RegsOf(Event::On), RegsOf(Event::Show)) << "no failure is marked as done";
  EXPECT_EQ(copies.Find(130)->value, before.value);
  EXPECT_EQ(copies.Find(130)->text, before.text);
  EXPECT_EQ(dialogs.LastMessage().text,
            "These factors could not be written to the unit and keep their previous value: K2, K18.");
  unit.failingWrites.clear();
  unit.log.clear();
  Run(Group::K, Direction::ReverseRestore);
  // The third write goes to 194, the protected copy of 130, and carries 130's held value, which
  // the failed write left unchanged.
  EXPECT_EQ(unit.Writes()[2].value, before.value) << "the reverse writes the value the working copy still holds";
}

TEST_F(WorkingCopiesTest, TransferButtonsAreOffWhileATransferRuns) {
  Hold();
  Run(Group::Board, Direction::Restore);
  ASSERT_GE(events.size(), 3u);
  // The transfer buttons are disabled before anything else and enabled after everything else, once
  // each.
  EXPECT_EQ(events.front().kind, Event::Disabled);
  EXPECT_EQ(events.back().kind, Event::Enabled);
  EXPECT_EQ(Of(Event::Disabled).size(), 1u);
  EXPECT_EQ(Of(Event::Enabled).size(), 1u);
}

}  // namespace
