// Whole dumps of a unit on the simulated instrument through the dump driver,
// with the configuration summary the dump window gives it.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cctype>
#include <cerrno>

#include "app/UnitSilence.h"
#include "registertools/ConfigurationSummary.h"
#include "registertools/DumpDriver.h"
#include "registertools/DumpSimFixture.h"
#include "support/ScriptedDialogs.h"
#include "windows/FrmError.h"
#include "windows/Windows.h"

namespace {

class SummaryWindow : public DumpDriverWindow {
 public:
  bool NotepadFormat() const override { return notepad; }
  bool FullOutput() const override { return true; }
  QStringList OutputList() const override { return {}; }
  void SetDumping(bool) override {}
  void UpdateProgress(int16_t step) override { steps += step; }
  void DumpConfigurationSummary(const DumpProgress& progress) override {
    ::DumpConfigurationSummary(progress, {QStringLiteral("1"), QStringLiteral("123456")});
  }
  void SetWritingText(const QString& text) override { writingText = text; }
  bool notepad = false;
  QString writingText;
  int steps = 0;
};

class FullDumpTest : public DumpSimTest {
 protected:
  void SetUp() override {
    DumpSimTest::SetUp();
    gDumpLoadCancelled = false;
  }
  QByteArray Dump() {
    QString file = Path("dump.txt");
    PerformRegisterDump(file, window);
    return Read(file);
  }
  ScriptedDialogs dialogs;
  SummaryWindow window;
};

}  // namespace

TEST_F(FullDumpTest, LegacyUnitAndViscometerMatchTheExpectedFilesInBothCellFormats) {
  const struct {
    int32_t unit;
    const char* name;
  } units[] = {{kUnitLegacy, "legacy"}, {kUnitVS31Quellmont, "viscometer"}};
  for (const auto& u : units) {
    Connect(u.unit, 108);
    for (bool notepad : {false, true}) {
      SCOPED_TRACE(testing::Message() << u.name << (notepad ? " fixed" : " tab"));
      window.notepad = notepad;
      window.steps = 0;
      ExpectGolden(Dump(), QStringLiteral("%1_%2.txt").arg(u.name, notepad ? "fixed" : "tab"));
      EXPECT_EQ(window.steps, kFullOutputSteps);
      EXPECT_TRUE(dialogs.messages.isEmpty());
    }
  }
}

// On a line with real character times, replies to some registers come late:
// each register is the unit's own, none shifted to the next register.
TEST_F(FullDumpTest, LateRepliesOnAPacedLineLeaveEveryRegisterItsOwnValue) {
  link.SetPacing(9600);
  Connect(kUnitVS31Quellmont, 108);
  for (int lateMs : {1200, 1500}) {
    SCOPED_TRACE(lateMs);
    for (int reg : {9, 140, 141, 203}) sim.SetReplyDelay(reg, lateMs);
    sim.ClearRequests();
    ExpectGolden(Dump(), QStringLiteral("viscometer_tab.txt"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    int retries = 0;  // of the late registers: their first attempt timed out
    for (const QByteArray& r : sim.Requests()) retries += r.startsWith(QByteArray::fromHex("0103008C")) ? 1 : 0;
    EXPECT_EQ(retries, 4) << "register 140, read by the summary and the raw part, asked twice each time";
  }
}

// The serial device vanishes (an adapter pulled) during the dump: the dump
// stops at once instead of trying register after register, and one notice
// names the port, the device and the reason.
TEST_F(FullDumpTest, AVanishedDeviceEndsTheDumpAndIsNamedOnce) {
  Connect(kUnitTR21Standard, 108);
  int sent = 0;
  link.afterSend = [&] {
    if (++sent == 20) link.deviceError = EIO;
  };
  gDumpInProgress = true;  // as the dump command has it
  const QByteArray file = Dump();
  gDumpInProgress = false;
  EXPECT_TRUE(gDumpLoadCancelled);
  EXPECT_EQ(sim.RequestCount(), 20);
  EXPECT_FALSE(file.contains("! Not read")) << "the unit is not to blame";
  EXPECT_TRUE(dialogs.messages.isEmpty()) << "no box of the dump's own";
  EXPECT_TRUE(window.writingText.startsWith("Register dump FAILED at register")) << window.writingText.toStdString();
  ShowSilenceNotice();
  ShowSilenceNotice();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Communications Error");
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Lost COM")) << dialogs.LastMessage().text.toStdString();
  EXPECT_TRUE(dialogs.LastMessage().text.endsWith(": Input/output error. Connect again when the device is back."));
}

// The device goes while the raw part reads register 66: the FAILED line names
// that register, whose line, the file's last, holds no value (not the one
// after it, which was never asked for).
TEST_F(FullDumpTest, TheFailedLineNamesTheRegisterWhoseReadFoundTheDeviceGone) {
  Connect(kUnitTR21Standard, 108);
  const QByteArray read66 = QByteArray::fromHex("01030042");
  link.afterSend = [&] {
    if (sim.Requests().back().startsWith(read66)) link.deviceError = EIO;
  };
  gDumpInProgress = true;  // as the dump command has it
  const QList<QByteArray> lines = Lines(Dump());
  gDumpInProgress = false;
  link.afterSend = nullptr;
  QByteArray last;
  for (const QByteArray& line : lines)
    if (!line.isEmpty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.contains(" - ")) last = line;
  ASSERT_TRUE(last.endsWith(" = <Reg read exception>")) << last.toStdString();
  const QByteArray reg = last.left(last.indexOf(' '));
  EXPECT_EQ(reg, "66");
  EXPECT_EQ(window.writingText, "Register dump FAILED at register " + reg + ".");
  EXPECT_TRUE(lines.contains("! Register dump FAILED at register " + reg + "."));
}

// The device goes while the configuration summary reads register 27: the
// FAILED line names 27, not the first register of the raw part.
TEST_F(FullDumpTest, TheFailedLineNamesTheSummaryRegisterWhoseReadFoundTheDeviceGone) {
  Connect(kUnitTR21Standard, 108);
  const QByteArray read27 = QByteArray::fromHex("0103001b");
  link.afterSend = [&] {
    if (sim.Requests().back().startsWith(read27)) link.deviceError = EIO;
  };
  gDumpInProgress = true;  // as the dump command has it
  const QList<QByteArray> lines = Lines(Dump());
  gDumpInProgress = false;
  link.afterSend = nullptr;
  EXPECT_EQ(window.writingText, "Register dump FAILED at register 27.");
  EXPECT_TRUE(lines.contains("! Register dump FAILED at register 27."));
}

// Registers the unit has that got no usable reply (a damaged or cut-short
// reply on every attempt, a refusal other than "no such register") keep
// "<Reg read exception>" on their lines; the end of the file and the closing
// box name them. A register the unit says it lacks is not among them, but
// for one refused while the failed reads of a register whose presence is
// not known may still be answered (202's): whether that refusal is its own
// cannot be told, and it is named too.
TEST_F(FullDumpTest, RegistersThatGotNoUsableReplyAreNamedAtTheEndAndInTheClosingBox) {
  Connect(kUnitVS31Quellmont, 108);
  sim.SetRegisterFault(9, {InstrumentSim::FaultKind::BadCrc});
  sim.SetRegisterFault(140, {InstrumentSim::FaultKind::Truncated});
  sim.SetRegisterFault(202, {InstrumentSim::FaultKind::Exception, 4});
  FailReads(203);
  const QList<QByteArray> lines = Lines(Dump());
  for (const char* reg : {"9 - ", "140 - ", "202 - ", "203 - "}) {
    const auto line = std::ranges::find_if(lines, [reg](const QByteArray& l) { return l.startsWith(reg); });
    ASSERT_NE(line, lines.end()) << reg;
    EXPECT_TRUE(line->endsWith(" = <Reg read exception>")) << line->toStdString();
  }
  const qsizetype trailer = lines.indexOf("! Register dump generated by Varnel V6.2");
  ASSERT_GT(trailer, 0);
  EXPECT_EQ(
      lines.value(trailer + 1),
      "! Not read: No usable reply from the unit for registers 9, 140, 202, 203: their lines hold <Reg read exception>.");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Comms Error");
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("One or more Modbus errors were encountered"));
  EXPECT_TRUE(dialogs.LastMessage().text.contains(
      "\n\nNo usable reply from the unit for registers 9, 140, 202, 203: their lines hold <Reg read exception>.\n\n"))
      << dialogs.LastMessage().text.toStdString();
}

// The configuration summary asks for some registers too: one that got no
// usable reply shows ??? or, when the summary's shape depends on it, ends the
// summary. The file says which after the raw part's list, and the closing box
// after its sentence; a register the unit says it lacks is not named.
TEST_F(FullDumpTest, SummaryRegistersThatGotNoUsableReplyAreNamedAfterTheTrailerAndInTheClosingBox) {
  using enum InstrumentSim::FaultKind;
  const struct {
    const char* what;
    std::vector<std::pair<int, InstrumentSim::Fault>> faults;
    QByteArray named;  // empty: no line and no sentence
  } cases[] = {
      {"register 27 picks the reference temperature", {{27, {BadCrc}}}, "27"},
      {"register 49 is a cell and picks the referral, asked thrice", {{49, {Truncated}}}, "49"},
      {"??? cells", {{21, {Exception, 4}}, {20, {Truncated}}}, "20, 21"},
      {"a register the unit lacks", {{27, {Exception, 2}}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Connect(kUnitTR21Standard, 108);
    sim.SetRegister(1, 49, 2);  // matrix referral, so register 27 is read
    for (const auto& [reg, fault] : c.faults) sim.SetRegisterFault(reg, fault);
    dialogs.messages.clear();
    const QList<QByteArray> lines = Lines(Dump());
    sim.ClearFaults();
    const QByteArray sentence = c.named.contains(',')
                                    ? "The configuration summary got no usable reply from the unit for registers " +
                                          c.named + ": it shows ??? for them or ends at them."
                                    : "The configuration summary got no usable reply from the unit for register " +
                                          c.named + ": it shows ??? for it or ends at it.";
    ASSERT_EQ(dialogs.messages.size(), 1);
    if (c.named.isEmpty()) {
      EXPECT_TRUE(std::ranges::none_of(lines, [](const QByteArray& l) { return l.contains("configuration summary"); }));
      EXPECT_FALSE(dialogs.LastMessage().text.contains("configuration summary"));
      continue;
    }
    const qsizetype trailer = lines.indexOf("! Register dump generated by Varnel V6.2");
    ASSERT_GT(trailer, 0);
    EXPECT_TRUE(lines.value(trailer + 1).startsWith("! Not read: No usable reply")) << "the raw part's list first";
    EXPECT_EQ(lines.value(trailer + 2), "! Not read: " + sentence);
    EXPECT_TRUE(dialogs.LastMessage().text.endsWith(".\n\n" + QString::fromLatin1(sentence)))
        << dialogs.LastMessage().text.toStdString();
  }
}

// Simulated values are not the unit's: one the simulation lacks is no unread register.
TEST_F(FullDumpTest, SimulationModeNamesNoRegisterAsNotRead) {
  Connect(kUnitTR21Standard, 108);
  sim.SetRegisterFault(20, {InstrumentSim::FaultKind::BadCrc});
  EXPECT_FALSE(gDatabase().GetValue(20).isValid());  // the last read failed
  gDatabase().SetSimulationMode(true);
  gDatabase().SetSimValueDirect(20, QVariant());
  const QByteArray file = Dump();
  EXPECT_TRUE(file.contains("PRT factor:\t???")) << file.toStdString();
  EXPECT_FALSE(file.contains("! Not read"));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FullDumpTest, EveryReadFailingGivesUnknownCellsReadExceptionsAndOneCommsError) {
  Connect(kUnitTR21Standard, 108);
  for (int r = 0; r < InstrumentSim::kRegisters; ++r) FailReads(r);
  const QList<QByteArray> lines = Lines(Dump());

  const qsizetype calc = lines.indexOf("Ref density calc:\t");
  ASSERT_GT(calc, 0);
  EXPECT_TRUE(lines.contains("Slave address:\t???\t\tSerial number:\t???"));
  // The summary ends there; the raw part starts on the next line.
  EXPECT_EQ(lines[calc + 1], QByteArray(20, ' ') + "Raw Register Dump");
  int exceptions = 0;
  for (const QByteArray& line : lines.mid(calc)) {
    if (line.endsWith(" = <Reg read exception>")) ++exceptions;
    EXPECT_FALSE(line.contains("Special function:"));
  }
  EXPECT_GT(exceptions, 100);
  EXPECT_EQ(lines.value(lines.size() - 2), "! Register dump generated by Varnel V6.2");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Comms Error");
  EXPECT_GT(gModbusErrorCount, 100);
}

TEST_F(FullDumpTest, AnUnplugDuringTheDumpOffersAbortAtOnceAndAbortEndsIt) {
  Connect(kUnitTR21Standard, 108);
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 100000);
  QStringList errorWindows;
  QTimer abort;
  abort.setInterval(1);
  QObject::connect(&abort, &QTimer::timeout, [&] {
    FrmError* error = ExistingWindow<FrmError>();
    if (!error || !error->isVisible() || !error->BtnAbort->isEnabled()) return;
    errorWindows << error->windowTitle() + "|" + error->LblError->text();
    error->BtnAbort->click();
  });
  abort.start();
  gDumpInProgress = true;  // as the dump command has it
  Dump();
  gDumpInProgress = false;
  ASSERT_EQ(errorWindows.size(), 1);
  EXPECT_TRUE(errorWindows[0].startsWith("Communications Error|No reply from the unit at address 1 on COM"))
      << errorWindows[0].toStdString();
  // Stopped within a few registers (the summary's step in hand ends first),
  // not after all 512 at three attempts each.
  EXPECT_LT(sim.RequestCount(), 40);
  EXPECT_TRUE(gDumpLoadCancelled);
}
