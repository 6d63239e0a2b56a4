/*
 * Drives LoadRegisterDump against simulated units and checks the writes it makes: their order,
 * protection taken from register 256, how bad, duplicate and out-of-range lines are reported,
 * strict value parsing per display type, questions about incomplete files, line endings, refused
 * files, slave address changes, the decimal notation question, aborts, and comms failures.
 * RegisterLoadTest builds on GuardTest's sim, dialogs, clock and link. Its LoadWindow records what
 * the load shows, File writes a dump file, Load runs the load, and Written and Titles read back
 * the write requests and the message boxes. The round-trip fixtures first dump one unit, either by
 * hand or through the dump window, and then load that file into a second unit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <random>

#include "app/ToolWindowCommands.h"
#include "app/UnitSilence.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/StartupTables.h"
#include "live/FrmDiagnostics.h"
#include "platform/Auxlib.h"
#include "platform/Profile.h"
#include "registertools/DumpDriver.h"
#include "registertools/DumpTrailer.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/RegisterGroups.h"
#include "registertools/RegisterLoad.h"
#include "registertools/frmRegRW.h"
#include "tests/app/GuardFixture.h"
#include "windows/PictureBox.h"
#include "windows/Windows.h"

namespace {

// The dump window as the load sees it.
struct LoadWindow : RegisterLoadWindow {
  // These members record what the load shows. onProgress and onNotice let a test act at an exact
  // moment, for example pressing ABORT on the fourth progress step.
  void SetOkCaption(const QString& caption) override { captions << caption; }
  void SetWritingText(const QString& text) override { statuses << text; }
  void UpdateProgress(int16_t step) override {
    steps << step;
    if (onProgress) onProgress();
  }
  void HideProgress() override { progressHidden = true; }
  // This is not an override. Load passes it as the notice callback, so the board-reset notice
  // arrives here as "title: message".
  void ShowNotice(const QString& message, const QString& title) {
    notices << title + ": " + message;
    if (onNotice) onNotice();
  }
  QStringList captions, statuses, notices;
  QList<int16_t> steps;
  bool progressHidden = false;
  std::function<void()> onProgress, onNotice;
};

const char kHeading[] = "                    Raw Register Dump\r\n!                   -----------------\r\n!\r\n";
// The trailer line that ends a whole dump, followed by blank lines.
const QByteArray kTrailer = kRegisterDumpTrailer + QByteArray("\r\n\r\n");

class RegisterLoadTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    // Registers 64-127, 192-255 and 320-383 are marked "P" and all others "U"; the protection
    // cases depend on these three ranges.
    for (int r = 0; r < kStartupTableSize; ++r)
      gRegisterProtection[static_cast<size_t>(r)] =
          (r >= 64 && r <= 127) || (r >= 192 && r <= 255) || (r >= 320 && r <= 383) ? "P" : "U";
  }
  // A unit whose status register leaves both banks writable unless told.
  void Connect(int32_t unitType, int32_t status = 0x3000000, bool registers32 = true) {
    // After connecting, requests and messages are cleared so that Written() and Titles() see only
    // what the load does.
    AddUnit(1, {.unitType = unitType}, registers32);
    Connect(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(gConnectedUnit().Identified());
    sim.SetRegister(1, 256, status);
    sim.ClearRequests();
    dialogs.messages.clear();
  }
  using GuardTest::Connect;

  // A dump file: the raw heading, the lines, the trailer.
  QString File(const QByteArray& body, const QByteArray& before = kHeading, const QByteArray& after = kTrailer) {
    // Every call overwrites the same load.txt, so a test can load new contents from the same path.
    const QString path = QDir(ProgramDir()).filePath("load.txt");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before + body + after);
    return path;
  }
  void Load(const QString& path) {
    // PressAbort leaves gDumpLoadCancelled set, so each load starts with it cleared.
    gDumpLoadCancelled = false;
    LoadRegisterDump(path, window, [this](const QString& m, const QString& t) { window.ShowNotice(m, t); });
  }
  // The registers written, in order.
  QList<int> Written() const {
    QList<int> regs;
    for (const QByteArray& r : sim.Requests())
      if (r.size() >= 4 && uint8_t(r[1]) == 16) regs << ((uint8_t(r[2]) << 8) | uint8_t(r[3]));
    return regs;
  }
  QStringList Titles() const {
    QStringList titles;
    for (const MessageRequest& m : dialogs.messages) titles << m.title;
    return titles;
  }

  LoadWindow window;
};

TEST_F(RegisterLoadTest, WritesTheFirstSixFirstAndSoftwareTypeLastWithItsWait) {
  Connect(kUnitVS31Quellmont);
  const qint64 start = clock.MonotonicMs();
  // The ten-second wait that follows register 49 must not offer ABORT.
  window.onNotice = [&] { EXPECT_FALSE(gAbortableOperation) << "the notice offers no Abort"; };
  Load(File("49 - Software type = 1\r\n9 - x = 2\r\n4 - Base density units = 90 (kg/m3)\r\n"
            "3 - Line density units = 91\r\n421 - y = 1\r\n1 - Reference temperature = 20.5\r\n"));
  // Registers 3, 4, 421 and 1 go first, whatever their place in the file. The rest follow in
  // ascending order, and software type 49 comes last.
  EXPECT_EQ(Written(), (QList<int>{3, 4, 421, 1, 9, 49}));
  EXPECT_EQ(sim.Register(1, 4), 90);
  EXPECT_EQ(sim.Register(1, 49), 1);
  EXPECT_EQ(window.notices, QStringList{"Board Reset: Please wait 10 seconds while the board resets..."});
  // clock is the simulated clock, so the ten-second wait is checked without any real waiting.
  EXPECT_GE(clock.MonotonicMs() - start, 10000);
  EXPECT_EQ(Titles(), QStringList{"Success"});
  EXPECT_EQ(dialogs.LastMessage().text, "Register load complete.");
  EXPECT_EQ(window.captions, (QStringList{"ABORT", "OK", "OK"}));
  EXPECT_TRUE(window.statuses.contains("Writing register 421"));
  EXPECT_EQ(window.statuses.last(), "");
  EXPECT_TRUE(window.progressHidden);
  // gProgressTotal counts the six lines to be written.
  EXPECT_EQ(gProgressTotal, 6);
  EXPECT_FALSE(gAbortableOperation);
}

TEST_F(RegisterLoadTest, NoSoftwareTypeNoWait) {
  Connect(kUnitVS31Quellmont);
  const qint64 start = clock.MonotonicMs();
  Load(File("9 - x = 2\r\n"));
  EXPECT_EQ(Written(), QList<int>{9});
  EXPECT_TRUE(window.notices.isEmpty());
  EXPECT_LT(clock.MonotonicMs() - start, 10000);
}

TEST_F(RegisterLoadTest, ProtectionFollowsRegister256AndTheUnitKind) {
  struct Case {
    int32_t unitType;
    int32_t status;
    bool asked;
    QList<int> written;
  } cases[] = {
      {kUnitLegacy, 0x1000000, true, {64, 128}},        // bank 1 locked: 192 ignored
      {kUnitLegacy, 0x2000000, true, {128, 192}},       // bank 0 locked: 64 ignored
      {kUnitLegacy, 0x3000000, false, {64, 128, 192}},  // both open
      {kUnitVS31Lenvara, 0x1000000, false, {64, 128, 192, 337}},  // bit 25 plays no part
      {kUnitVS31Lenvara, 0x2000000, true, {128}},                 // every "P" register ignored
  };
  // On the legacy unit, bit 24 (0x1000000) of register 256 opens 64-127 and bit 25 (0x2000000)
  // opens 192-255. On the Lenvara unit, bit 24 alone decides every "P" register, 337 included. 337
  // is never written to the legacy unit, even with both banks open.
  Connect(kUnitLegacy);
  for (const Case& c : cases) {
    gConnectedUnit().SetUnitType(c.unitType);
    sim.SetRegister(1, 256, c.status);
    sim.ClearRequests();
    dialogs.messages.clear();
    window.statuses.clear();
    Load(File("64 - a = 1.5\r\n128 - b = 2.5\r\n192 - c = 3.5\r\n337 - d = 4\r\n"));
    EXPECT_EQ(Written(), c.written) << c.unitType << " " << c.status;
    // A locked bank brings a warning titled with the application title before any write; with
    // nothing locked, the first box is the success message.
    EXPECT_EQ(Titles().first() == Dialogs::ApplicationTitle(), c.asked) << Titles().join(',').toStdString();
    // With fewer than three writes, one register was skipped, and its status line names it: 192
    // when 64 was written, otherwise 64.
    if (c.written.size() < 3) {
      EXPECT_TRUE(window.statuses.contains(QStringLiteral("IGNORING register %1 (write-protected)")
                                               .arg(c.written.contains(64) ? 192 : 64)));
    }
  }
}

TEST_F(RegisterLoadTest, CancelAtTheProtectionWarningWritesNothing) {
  // Status 0 locks both banks, so the warning appears, and Cancel at it aborts the whole load.
  Connect(kUnitLegacy, 0);
  dialogs.AnswerMessage(Msg::Cancel);
  Load(File("9 - x = 2\r\n"));
  EXPECT_TRUE(Written().isEmpty());
  EXPECT_EQ(dialogs.LastMessage().text, "Register load ABORTED.");
}

TEST_F(RegisterLoadTest, AnUnreadableStatusIgnoresNothingAndWarnsOfNothing) {
  Connect(kUnitLegacy, 0);
  // The status is asked with its neighbour, then alone.
  sim.QueueFault({InstrumentSim::FaultKind::Exception, 2}, 1 + CCommsManager::kAttempts);
  // The read fails both ways, so the load treats every register as writable, writes 64 and 192,
  // and asks nothing.
  Load(File("64 - a = 1.5\r\n192 - c = 3.5\r\n"));
  EXPECT_EQ(Written(), (QList<int>{64, 192}));
  EXPECT_EQ(Titles(), QStringList{"Success"});
}

// Lines that will not be loaded are named in one question before the first
// write (No writes nothing) and again in the one message at the end.
TEST_F(RegisterLoadTest, MalformedLinesAreNamedOnceBeforeAnyWriteAndAtTheEnd) {
  Connect(kUnitVS31Quellmont);
  const QByteArray body = "9 - x = 2\r\nnot a register line\r\n\t5 - tab = 3\r\n27 - no equals\r\n"
                          "22 - bits = &H123456789\r\n5 - ok = 32\r\n";
  const QStringList named = {"line 5: \"not a register line\" is not of the form",
                             "line 6: \"\t5 - tab = 3\" is not of the form", "line 7, register 27: no \"=\" and value",
                             "line 8, register 22: \"&H123456789\" is not \"&H\" and 1 to 8 hexadecimal digits"};
  // No at the question writes nothing and ends with the ABORTED message. The second load answers
  // Yes and writes only the good lines, 5 before 9.
  dialogs.AnswerMessage(Msg::No);
  Load(File(body));
  EXPECT_TRUE(Written().isEmpty());
  EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Information"}));
  EXPECT_EQ(dialogs.LastMessage().text, "Register load ABORTED.");
  const QString question = dialogs.messages.first().text;
  EXPECT_TRUE(question.startsWith("4 lines are not loaded:\r")) << question.toStdString();
  for (const QString& line : named) EXPECT_TRUE(question.contains(line)) << line.toStdString();
  EXPECT_TRUE(question.endsWith("Nothing has been written to the unit yet. Load the registers that can be loaded?"));

  dialogs.messages.clear();
  dialogs.AnswerMessage(Msg::Yes);
  Load(File(body));
  EXPECT_EQ(Written(), (QList<int>{5, 9}));
  EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Register Load"}));
  const QString end = dialogs.LastMessage().text;
  EXPECT_TRUE(end.startsWith("Register load finished, but not everything the file should hold was loaded.\r\r"));
  for (const QString& line : named) EXPECT_TRUE(end.contains(line)) << line.toStdString();
  EXPECT_EQ(dialogs.LastMessage().style, Msg::Exclamation);
}

TEST_F(RegisterLoadTest, RangeErrorsAreNamedAndDuplicatesKeepTheLaterValue) {
  Connect(kUnitVS31Quellmont);
  Load(File("600 - big = 1\r\n000000000000000000000000000009 - x = 1\r\n99999999999999999999 - long = 1\r\n"
            "9 - again = 4\r\n9 - last = 5\r\n62 - unit = <Reg read exception>\r\n10 - v = <REG READ EXCEPTION>\r\n"));
  EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Register Load"}));
  EXPECT_TRUE(dialogs.messages[0].text.startsWith("2 lines are not loaded:\r    line 4: the register number is above "
                                                  "511\r    line 6: the register number is above 511\r\r"));
  const QString end = dialogs.LastMessage().text;
  EXPECT_TRUE(end.contains("Given more than once, the last value loaded: register 9 (3 times).")) << end.toStdString();
  EXPECT_TRUE(end.contains("No value in the file (<Reg read exception>): register "));
  EXPECT_EQ(Written(), QList<int>{9});
  EXPECT_EQ(sim.Register(1, 9), 5);
}

// However many lines are wrong, one question and one message: no box per line.
TEST_F(RegisterLoadTest, AThousandWrongLinesMakeTwoMessages) {
  Connect(kUnitVS31Quellmont);
  QByteArray body;
  // 2000 lines for register 9 with values 0 to 6 repeating, then 500 lines for register 600, which
  // is above 511.
  for (int i = 0; i < 2000; ++i) body += "9 - x = " + QByteArray::number(i % 7) + "\r\n";
  for (int i = 0; i < 500; ++i) body += "600 - big = 1\r\n";
  Load(File(body));
  EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Register Load"}));
  EXPECT_TRUE(dialogs.messages[0].text.contains("500 lines are not loaded:"));
  // The question lists 12 refused lines and counts the rest: 12 + 488 = 500.
  EXPECT_TRUE(dialogs.messages[0].text.contains("    ... and 488 more (all of them in the error log)"));
  EXPECT_TRUE(dialogs.LastMessage().text.contains("register 9 (2000 times)"));
  EXPECT_EQ(Written(), QList<int>{9});
  // The last of the 2000 lines, i = 1999, carries 1999 % 7 = 4.
  EXPECT_EQ(sim.Register(1, 9), 1999 % 7);
}

// A value text that is not exactly a value of its register's type is never
// written, whatever a lenient number reader would make of it.
TEST_F(RegisterLoadTest, AValueTextThatIsNotAValueOfItsRegisterIsNotWritten) {
  Connect(kUnitLegacy);  // among its registers a date
  CDatabase& db = gDatabase();
  // The first writable register of each display type on this unit.
  auto registerOf = [&](uint8_t displayType) -> int16_t {
    for (int16_t r = 0; r < CDatabase::kRegisterCount; ++r)
      if (r != 30 && r != 47 && r != 48 && r != 49 && db.IsSupportedRegister(r) && !db.IsReadOnlyRegister(r) &&
          db.GetDisplayType(r) == displayType && CDatabase::RegistersPerValue(db.GetCommsType(r)) == 1)
        return r;
    return -1;
  };
  // The date is written in the current locale's short format, the form the load reads.
  const QString date = QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat);
  const struct {
    uint8_t displayType;
    QStringList bad;
    QStringList good;
  } kinds[] = {
      {kDisplayFloat, {"", "nan", "NaN", "Inf", "0x10", "1 2", "1.5x", "--1", "1e39", "3.5E+38", "."},
       {"1.5", "-2.5E+03", "3.4028235E+38", "0"}},
      {kDisplayDecimal, {"", "0x10", "1 2", "1.5", "2147483648", "-2147483649", "nan", "&H", "&H123456789", "+"},
       {"-7", "&H10", "2147483647"}},
      {kDisplayHex, {"", "0x10", "&H123456789", "&HXYZ", "4294967296", "1 2", "&H1 2"}, {"&H0000001F", "16"}},
      {kDisplayBits, {"", "0x10", "&H123456789", "-2147483649", "1 2"}, {"&H0000001F", "-1"}},
      {kDisplayOption, {"", "abc", "1.5", "0x10"}, {"1"}},
      {kDisplayDate, {"", "1 2", "32/13/2024", "yesterday"}, {date}},
      {kDisplayDateBytes, {"", "1 2", "32/13/2024"}, {date}},
  };
  // Among the refused texts, 1e39 and 3.5E+38 exceed the single maximum 3.4028235E+38. 2147483648
  // and -2147483649 lie just outside the 32-bit signed range, and 4294967296 is 2^32. Every kind
  // refuses an empty text and the C-style "0x10".
  for (const auto& kind : kinds) {
    const int16_t reg = registerOf(kind.displayType);
    // Kinds this unit has no writable register of are passed over.
    if (reg < 0 && (kind.displayType == kDisplayHex || kind.displayType == kDisplayDate)) continue;
    ASSERT_GE(reg, 0) << int(kind.displayType);
    for (const QString& text : kind.bad) {
      SCOPED_TRACE(QStringLiteral("register %1 = \"%2\"").arg(reg).arg(text).toStdString());
      sim.ClearRequests();
      dialogs.messages.clear();
      Load(File(QStringLiteral("%1 - x = %2\r\n").arg(reg).arg(text).toLatin1()));
      EXPECT_TRUE(Written().isEmpty());
      EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Register Load"}));
      EXPECT_TRUE(dialogs.LastMessage().text.contains(QStringLiteral("line 4, register %1: \"%2\" is not ").arg(reg).arg(text)))
          << dialogs.LastMessage().text.toStdString();
    }
    for (const QString& text : kind.good) {
      SCOPED_TRACE(QStringLiteral("register %1 = \"%2\"").arg(reg).arg(text).toStdString());
      sim.ClearRequests();
      dialogs.messages.clear();
      Load(File(QStringLiteral("%1 - x = %2\r\n").arg(reg).arg(text).toLatin1()));
      EXPECT_EQ(Written(), QList<int>{reg});
      EXPECT_EQ(Titles(), QStringList{"Success"});
    }
  }
}

// A number that a register cannot hold is refused and named like any other
// bad value, never written as the 0 a lenient reader makes of it; 0 itself,
// and a date register's 0, are written as 0, and a subnormal size as the
// subnormal single it is.
TEST_F(RegisterLoadTest, NumbersBeyondTheRegisterAreRefusedAndZeroIsWrittenAsZero) {
  Connect(kUnitLegacy);
  // Integer texts far longer than any register can hold: 400 nines and 900000 sevens.
  const QString nines(400, u'9');
  const QString digits(900000, u'7');
  const struct {
    int reg;
    QString text;
  } refused[] = {{14, nines},    {15, digits},  {24, "1e400"}, {25, "-1e400"},
                 {20, "1e-400"}, {21, "1e-50"}, {23, "7E-46"}, {142, "-" + nines + ".5"}};
  const struct {
    int reg;
    QString text;
    int32_t raw;
  } written[] = {{140, "0", 0},
                 {141, "0E-400", 0},
                 {143, "1.1E-38", std::bit_cast<int32_t>(1.1E-38f)},
                 {144, "1.2E-38", 0x0082AB1E},
                 {145, "1.401298E-45", 1},
                 {146, "-0", std::bit_cast<int32_t>(-0.0f)},
                 {201, "0", 0},
                 {202, " 0 ", 0}};
  // Refused: 1e400 and -1e400 overflow a single, and 1e-400, 1e-50 and 7E-46 are nonzero but below
  // half of the smallest subnormal, 1.4E-45. Written: 0E-400 is exactly zero, 1.1E-38 and 1.2E-38
  // are subnormal, 1.401298E-45 is the smallest subnormal with image 1, and -0 keeps its sign bit.
  // The date registers 201 and 202 take "0", and " 0 " once its spaces are trimmed.
  QByteArray body;
  for (const auto& r : refused) {
    // 0x3F800000 is the single 1.0, so a refused register visibly keeps it.
    sim.SetRegister(1, r.reg, 0x3F800000);
    body += QStringLiteral("%1 - x = %2\r\n").arg(r.reg).arg(r.text).toLatin1();
  }
  for (const auto& w : written) {
    // A nonzero starting value, so that a write of 0 shows as a change.
    sim.SetRegister(1, w.reg, 0x0F0518);
    body += QStringLiteral("%1 - x = %2\r\n").arg(w.reg).arg(w.text).toLatin1();
  }
  // Yes answers the question about the eight lines that will not be loaded.
  dialogs.AnswerMessage(Msg::Yes);
  Load(File(body));
  EXPECT_EQ(Written(), (QList<int>{140, 141, 143, 144, 145, 146, 201, 202}));
  for (const auto& w : written) EXPECT_EQ(sim.Register(1, w.reg), w.raw) << "register " << w.reg;
  for (const auto& r : refused) EXPECT_EQ(sim.Register(1, r.reg), 0x3F800000) << "register " << r.reg;
  ASSERT_EQ(Titles(), (QStringList{"WARNING!", "Register Load"}));
  const QString summary = dialogs.LastMessage().text;
  EXPECT_TRUE(summary.contains("8 lines are not loaded:")) << summary.toStdString();
  for (const auto& r : refused) EXPECT_TRUE(summary.contains(QStringLiteral(", register %1: \"").arg(r.reg))) << r.reg;
  EXPECT_TRUE(
      summary.contains("is not a number that a single-precision register can hold (0, or 1.4E-45 to 3.4E+38 in size)"));
  // Refused values count among the lines not loaded, so the summary does not call the load
  // complete.
  EXPECT_FALSE(summary.contains("Register load complete."));
}

// A file cut off before its trailer, or a dump that says it was stopped:
// one question before anything is written.
TEST_F(RegisterLoadTest, AFileThatIsNotAWholeDumpAsksBeforeWriting) {
  Connect(kUnitVS31Quellmont);
  const struct {
    const char* name;
    QByteArray after;
    const char* says;
  } cases[] = {
      {"no trailer", "", "The file does not end with the line \"! Register dump generated by Varnel V6.2\""},
      {"a line after the trailer", "! Register dump generated by Varnel V6.2\r\n5 - t = 33\r\n",
       "The file does not end with the line"},
      {"stopped", "! Register dump ABORTED at register 66.\r\n\r\n",
       "The file holds a dump that stopped before its end (\"Register dump ABORTED at register 66.\")"},
      {"failed", "                ! Register dump FAILED at register 30.\r\n                \r\n",
       "(\"Register dump FAILED at register 30.\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.ClearRequests();
    dialogs.messages.clear();
    // No at the question writes nothing. Yes then writes register 9, and the final message repeats
    // the reason.
    dialogs.AnswerMessage(Msg::No);
    Load(File("9 - x = 2\r\n", kHeading, c.after));
    EXPECT_TRUE(Written().isEmpty());
    EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Information"}));
    EXPECT_TRUE(dialogs.messages.first().text.contains(c.says)) << dialogs.messages.first().text.toStdString();

    dialogs.messages.clear();
    dialogs.AnswerMessage(Msg::Yes);
    Load(File("9 - x = 2\r\n", kHeading, c.after));
    EXPECT_TRUE(Written().contains(9));
    EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Register Load"}));
    EXPECT_TRUE(dialogs.LastMessage().text.contains(c.says));
  }
}

TEST_F(RegisterLoadTest, LineEndsOfAnyKindLoad) {
  Connect(kUnitVS31Quellmont);
  // Each ending is tried alone. The trailer is given without the blank lines that kTrailer adds.
  for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r")}) {
    sim.ClearRequests();
    QByteArray heading(kHeading);
    heading.replace("\r\n", end);
    Load(File("9 - x = 2" + end + "5 - t = 33" + end, heading, "! Register dump generated by Varnel V6.2" + end));
    EXPECT_EQ(Written(), (QList<int>{5, 9}));
  }
}

TEST_F(RegisterLoadTest, HeaderOnlyAndMissingRawPart) {
  Connect(kUnitVS31Quellmont);
  // A comment, a blank line and a bit line leave nothing to write, yet the load still reports that
  // it is complete.
  Load(File("! comment\r\n\r\n!      bit line\r\n"));
  EXPECT_EQ(Titles(), QStringList{"Success"});
  EXPECT_EQ(dialogs.LastMessage().text, "Register load complete.");
  dialogs.messages.clear();
  // A heading without "Raw Register Dump" is refused with its own message.
  Load(File("9 - x = 2\r\n", "Register Dump\r\n"));
  EXPECT_EQ(dialogs.LastMessage().text,
            "Unable to load from file. File does not contain a 'Raw Register Dump' section.");
  dialogs.messages.clear();
  Load(QDir(ProgramDir()).filePath("missing.txt"));
  EXPECT_EQ(dialogs.LastMessage().title, "File Error");
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Unable to open file for reading. Check that:-\r"));
  EXPECT_TRUE(Written().isEmpty());
}

TEST_F(RegisterLoadTest, APipeADeviceOrAHugeFileIsRefusedWithOneBoxAndNothingWritten) {
  Connect(kUnitVS31Quellmont);
  const QString fifo = QDir(ProgramDir()).filePath("fifo");
  // mkfifo makes a named pipe and /dev/zero never ends. huge is a dump plus 2 << 20 = 2097152
  // extra bytes. Each must be refused with a single File Error box and no writes.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString huge = File("9 - x = 2\r\n" + QByteArray(2 << 20, '!'));
  for (const QString& path : {fifo, QString("/dev/zero"), huge}) {
    SCOPED_TRACE(path.toStdString());
    dialogs.messages.clear();
    Load(path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().title, "File Error");
    EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Nothing was read from " + path + ": "));
    EXPECT_TRUE(Written().isEmpty());
  }
}

TEST_F(RegisterLoadTest, SlaveAddressMovesTheUnitForTheLaterWrites) {
  Connect(kUnitVS31Quellmont);
  sim.AddSlave(5);
  // Writes go in ascending order: 9, then 30, then 203. Writing 261 to register 30 moves the
  // program to address 5, so 203 goes there, and the address combo and serial label follow.
  Load(File("30 - Slave address = 261\r\n9 - x = 2\r\n203 - Serial number = 777\r\n"));
  QList<int> slaves;
  for (const QByteArray& r : sim.Requests())
    if (uint8_t(r[1]) == 16) slaves << uint8_t(r[0]);
  EXPECT_EQ(slaves, (QList<int>{1, 1, 5})) << "9 and 30 to the old address, 203 to the new";
  EXPECT_EQ(Comms().CmbResponses->currentText(), "5");
  EXPECT_EQ(Window<frmRegRW>().LblSerial->text(), "777");
}

// A unit that takes its new address at once answers the write from there:
// the reply is taken, and the program follows the unit.
TEST_F(RegisterLoadTest, AUnitAnsweringFromItsNewAddressIsFollowed) {
  Connect(kUnitVS31Quellmont);
  sim.AddSlave(2);
  sim.SetRegisterFault(30, {InstrumentSim::FaultKind::OtherAddress});  // the reply comes from 1 + 1
  Load(File("30 - Slave address = 2\r\n203 - Serial number = 777\r\n"));
  QList<QPair<int, int>> writes;  // address, register
  for (const QByteArray& r : sim.Requests())
    if (uint8_t(r[1]) == 16) writes << qMakePair(int(uint8_t(r[0])), (uint8_t(r[2]) << 8) | uint8_t(r[3]));
  // The write to register 30 goes to address 1 and its reply from 2 is accepted; 203 then goes to
  // 2.
  EXPECT_EQ(writes, (QList<QPair<int, int>>{{1, 30}, {2, 203}}));
  EXPECT_EQ(Titles(), QStringList{"Success"});
  EXPECT_EQ(Comms().CmbResponses->currentText(), "2");
  EXPECT_EQ(Window<frmRegRW>().LblSlave->text(), "2");
  EXPECT_EQ(sim.Register(2, 203), 777);
}

TEST_F(RegisterLoadTest, TheDecimalQuestionIsAskedOnce) {
  Connect(kUnitVS31Quellmont);
  // Commas where a point is expected bring one Number Format Query for both values. Yes reads the
  // comma as the decimal point (20.5, 1.25), No drops the fraction (20, 1), and Cancel aborts with
  // nothing written.
  const QByteArray body = "1 - a = 20,5\r\n2 - b = 1,25\r\n";
  dialogs.AnswerMessage(Msg::Yes);
  Load(File(body));
  EXPECT_EQ(Titles(), (QStringList{"Number Format Query", "Success"}));
  EXPECT_TRUE(dialogs.messages.first().text.startsWith("A value to be loaded (20,5) appears"));
  float f = 0;
  Auxlib::InternalToFloat(sim.Register(1, 1), f);
  EXPECT_FLOAT_EQ(f, 20.5F);
  Auxlib::InternalToFloat(sim.Register(1, 2), f);
  EXPECT_FLOAT_EQ(f, 1.25F);

  dialogs.messages.clear();
  dialogs.AnswerMessage(Msg::No);
  Load(File(body));
  EXPECT_EQ(Titles(), (QStringList{"Number Format Query", "Success"}));
  Auxlib::InternalToFloat(sim.Register(1, 1), f);
  EXPECT_FLOAT_EQ(f, 20.0F);
  Auxlib::InternalToFloat(sim.Register(1, 2), f);
  EXPECT_FLOAT_EQ(f, 1.0F);

  sim.ClearRequests();
  dialogs.AnswerMessage(Msg::Cancel);
  Load(File(body));
  EXPECT_TRUE(Written().isEmpty());
  EXPECT_EQ(dialogs.LastMessage().text, "Register load ABORTED.");
}

// Answering No to the notation question loses a value's fraction and
// nothing else: a text whose part after the other symbol is more than a
// fraction (an exponent, an infinity or NaN spelt the way some programs
// write them) is refused and named, and each cut value is named with what
// was written.
TEST_F(RegisterLoadTest, TruncationDropsOnlyTheFraction) {
  Connect(kUnitVS31Quellmont);
  // With "," as the decimal symbol in the profile, "." is the other symbol that the notation
  // question concerns.
  Profile::WriteWinIni("intl", "sDecimal", ",");
  const struct {
    const char* text;
    std::optional<float> written;  // none: refused
  } cases[] = {
      {"20.75", 20.0F},  {"-1.5", -1.0F},    {"3.", 3.0F},        {"1.5e3", {}},     {"2.5E-05", {}},
      {"-1.5E-05", {}},  {"1.#INF", {}},     {"-1.#IND", {}},     {"1.#QNAN", {}},   {"1.2.3", {}},
  };
  // After No, a plain fraction is cut: "20.75" becomes 20, "-1.5" becomes -1, "3." becomes 3. An
  // exponent, the "1.#INF" style forms or a second point make the text refused, while register 2
  // is still written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sim.ClearRequests();
    dialogs.messages.clear();
    // Register 1 is zeroed so that a refused value leaves it at 0.
    sim.SetRegister(1, 1, 0);
    dialogs.AnswerMessage(Msg::No);
    Load(File(QStringLiteral("1 - a = %1\r\n2 - b = 7\r\n").arg(QLatin1String(c.text)).toLatin1()));
    const QString summary = dialogs.LastMessage().text;
    if (c.written) {
      EXPECT_EQ(Written(), (QList<int>{1, 2}));
      float f = 0;
      Auxlib::InternalToFloat(sim.Register(1, 1), f);
      EXPECT_EQ(f, *c.written);
      EXPECT_TRUE(summary.contains(QStringLiteral("line 4, register 1: \"%1\" written as %2")
                                       .arg(QLatin1String(c.text), QString::number(*c.written))))
          << summary.toStdString();
    } else {
      EXPECT_EQ(Written(), QList<int>{2});
      EXPECT_TRUE(summary.contains(QStringLiteral("line 4, register 1: \"%1\" holds more than a fraction after \".\"")
                                       .arg(QLatin1String(c.text))))
          << summary.toStdString();
    }
  }
}

// ABORT presses the dump window's button: both stop flags.
void PressAbort() {
  gAbortRequested = true;
  gDumpLoadCancelled = true;
}

TEST_F(RegisterLoadTest, AbortWhileReadingWritesNothing) {
  Connect(kUnitVS31Quellmont);
  // The notation question is where window events run while the file is read.
  struct AbortingDialogs : ScriptedDialogs {
    int Message(const MessageRequest& r) override {
      // The first box raised while the file is read is the notation question for "2,5". Pressing
      // ABORT there must stop the load before any write.
      if (r.title == "Number Format Query") PressAbort();
      return ScriptedDialogs::Message(r);
    }
  } aborting;
  Load(File("9 - a = 1\r\n1 - b = 2,5\r\n5 - c = 33\r\n"));
  EXPECT_TRUE(Written().isEmpty());
  EXPECT_EQ(aborting.LastMessage().text, "Register load ABORTED.");
  // The load clears gAbortRequested as it ends.
  EXPECT_FALSE(gAbortRequested);
}

TEST_F(RegisterLoadTest, AbortWhileWritingKeepsWhatWasWritten) {
  Connect(kUnitVS31Quellmont);
  int steps = 0;
  window.onProgress = [&] {
    if (++steps == 4) PressAbort();  // two resets, then the steps of 3 and 9
  };
  Load(File("3 - a = 91\r\n9 - b = 2\r\n10 - c = 1\r\n11 - d = 1\r\n"));
  // ABORT on the step after 9 keeps 3 and 9 written and stops before 10, and the button returns to
  // OK.
  EXPECT_EQ(Written(), (QList<int>{3, 9}));
  EXPECT_EQ(dialogs.LastMessage().text, "Register load ABORTED.");
  EXPECT_EQ(window.captions.last(), "OK");
}

TEST_F(RegisterLoadTest, AbortInTheDumpWindowStopsTheLoadWhereItIs) {
  const struct {
    const char* when;
    int writesBefore;  // ABORT is pressed once this many registers are written
    QList<int> written;
    const char* writingAtAbort;
    bool progressAtAbort;
  } cases[] = {
      // Seen at the reset of the progress bar, before any line is read.
      {"as the load starts", 0, {}, "", false},
      // Seen at the progress step after register 1.
      {"while register 1 is written", 2, {3, 1}, "Writing register 1", true},
  };
  Connect(kUnitVS31Quellmont);
  // The real dump window is used. ABORT is a queued click on BtnOK, which is taken only when the
  // load lets window events run.
  FrmDumpLoad& f = Window<FrmDumpLoad>();
  f.show();
  f.TxtFilename->setText(File("3 - a = 91\r\n1 - b = 20.5\r\n9 - c = 2\r\n10 - d = 1\r\n"));
  QString writingAtAbort;
  bool progressAtAbort = false;
  // Records the label and the progress bar at the moment the click is handled.
  QObject::connect(f.BtnOK, &QPushButton::clicked, [&] {
    writingAtAbort = f.LblWriting->text();
    progressAtAbort = f.PicProgress->isVisible();
  });
  auto pressAbort = [&] { QMetaObject::invokeMethod(f.BtnOK, "click", Qt::QueuedConnection); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    sim.ClearRequests();
    dialogs.messages.clear();
    bool pressed = false;
    // After each frame is sent, once enough writes are seen, one queued click is posted; pressed
    // keeps it to a single click.
    link.afterSend = [&] {
      if (pressed || c.writesBefore == 0 || Written().size() < c.writesBefore) return;
      pressed = true;
      pressAbort();
    };
    // When no write should come first, the click is queued before the load starts, so it is seen
    // at the progress bar reset.
    if (c.writesBefore == 0) pressAbort();
    dialogs.AnswerMessage(Msg::Yes);
    f.BtnLoad->click();

    EXPECT_EQ(Written(), c.written);
    EXPECT_EQ(writingAtAbort, c.writingAtAbort);
    EXPECT_EQ(progressAtAbort, c.progressAtAbort);
    // Two boxes, the last being the ABORTED notice. The window stays open with its label, bar and
    // button reset, and the global busy and abort flags are all cleared.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.LastMessage().text, "Register load ABORTED.");
    EXPECT_EQ(dialogs.LastMessage().title, "Information");
    EXPECT_EQ(f.BtnOK->text(), "OK");
    EXPECT_EQ(f.LblWriting->text(), "");
    EXPECT_FALSE(f.PicProgress->isVisible());
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(gAbortRequested);
    EXPECT_FALSE(gAbortableOperation);
    EXPECT_FALSE(gLoadInProgress);
    EXPECT_FALSE(gBusy);
    link.afterSend = nullptr;
  }
  // Once the load is over, OK closes the window.
  f.BtnOK->click();
  EXPECT_FALSE(f.isVisible());
}

TEST_F(RegisterLoadTest, FailedWritesEndWithTheCommsMessage) {
  Connect(kUnitVS31Quellmont);
  sim.QueueFault({InstrumentSim::FaultKind::None});  // register 256
  // The read of register 256 is answered; the next kAttempts requests go unanswered.
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, CCommsManager::kAttempts);
  Load(File("9 - b = 2\r\n10 - c = 1\r\n"));
  EXPECT_EQ(sim.Register(1, 10), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Comms Error");
}

// The serial device vanishes during the load: the load stops, and the one
// message is the notice that names the port, with no box of the load's own.
TEST_F(RegisterLoadTest, AVanishedDeviceEndsTheLoadAndIsNamedOnce) {
  Connect(kUnitVS31Quellmont);
  int sent = 0;
  link.afterSend = [&] {
    // From the third send on, the link reports EIO.
    if (++sent == 3) link.deviceError = EIO;
  };
  Load(File("9 - a = 2\r\n10 - b = 1\r\n11 - c = 1\r\n12 - d = 1\r\n13 - e = 1\r\n"));
  link.afterSend = nullptr;
  // Nothing more is sent once the device fails.
  EXPECT_EQ(sim.RequestCount(), 3);
  // The load shows no box of its own. ShowSilenceNotice, called twice, still gives a single notice
  // that names the port.
  EXPECT_TRUE(dialogs.messages.isEmpty()) << Titles().join(", ").toStdString();
  EXPECT_EQ(window.captions.last(), "OK");
  ShowSilenceNotice();
  ShowSilenceNotice();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Lost COM1")) << dialogs.LastMessage().text.toStdString();
}

// ---- Round trip ---------------------------------------------------------------

class RegisterRoundTripTest : public RegisterLoadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RegisterRoundTripTest, AFullDumpLoadedIntoAnotherUnitMakesItsRegistersEqual) {
  // The parameter puts both units in the same register mode.
  const bool registers32 = GetParam();
  AddUnit(1, {.unitType = kUnitLegacy}, registers32);
  AddUnit(2, {.unitType = kUnitLegacy, .serialNumber = 999}, registers32);
  Connect(QStringLiteral("1"), QStringLiteral("2"));
  ASSERT_TRUE(gConnectedUnit().Identified());
  CDatabase& db = gDatabase();
  // Unit 1's values, written through the program so that every display type
  // holds a value it can show; register 30 names the second unit, the one loaded.
  auto valueText = [&](int16_t r) -> QString {
    switch (db.GetDisplayType(r)) {
      case kDisplayFloat: return QString::number(r) + ".25";
      case kDisplayDecimal: return QString::number(-1000 * r - 7);
      case kDisplayHex:
      case kDisplayBits: return "&H8" + CTextManager::FormatAsHex(r, 7);
      case kDisplayText:
      case kDisplayPacked: return "T" + QString::number(r);
      case kDisplayDate:
      case kDisplayDateBytes: return QLocale().toString(QDate(2024, 12, (r % 28) + 1), QLocale::ShortFormat);
      case kDisplayOption: {
        const std::vector<int16_t> options = db.ListApplicableOptionIndexes(r);
        return QString::number(db.OptionValueFromIndex(r, options.back()));
      }
      default: return "1";
    }
  };
  QList<int16_t> compared;
  for (int16_t r = 0; r < CDatabase::kRegisterCount; ++r) {
    // Unsupported and read-only registers are skipped, and 47 and 48 are left equal in both units.
    if (!db.IsSupportedRegister(r) || db.IsReadOnlyRegister(r) || r == 47 || r == 48) continue;
    if (r == 30) {
      // Register 30 holds 2, so the dump names unit 2 as the slave address, and loading it keeps
      // the writes on unit 2.
      sim.SetRegister(1, 30, 2);
    } else {
      ASSERT_TRUE(db.SetValue(r, gTextManager().InterpretValue(r, valueText(r)))) << r;
    }
    compared << r;
  }
  // XOR with 0x5A makes every compared register of unit 2 differ from unit 1, so equality
  // afterwards proves each write.
  for (int16_t r : compared) sim.SetRegister(2, r, sim.Register(1, r) ^ 0x5A);
  sim.SetRegister(2, 256, 0x3000000);

  gTextManager().Init();
  const QString path = QDir(ProgramDir()).filePath("full.txt");
  // The dump is made by hand: create the file, dump every register, append the trailer, close.
  ASSERT_TRUE(gTextManager().CreateRegDumpFile(path));
  DumpAllRegisters({});
  gTextManager().AddRawTextToRegDump(kRegisterDumpTrailer, true);
  ASSERT_TRUE(gTextManager().CloseRegDumpFile());

  gCommsManager().SetDeviceSlaveAddress(2);
  sim.ClearRequests();
  dialogs.messages.clear();
  Load(path);
  EXPECT_EQ(Titles(), QStringList{"Success"});
  for (int16_t r : compared) EXPECT_EQ(sim.Register(2, r), sim.Register(1, r)) << "register " << r;

  QList<int> order = Written();
  // 47 and 48 are written as well, hence the two extra writes.
  EXPECT_EQ(order.size(), compared.size() + 2) << "with 47 and 48, which the test leaves alike";
  EXPECT_GT(compared.size(), 60);
  // Registers 3, 4, 5, 8 and 26 come first, then the rest in ascending order, with 49 last.
  EXPECT_EQ(order.mid(0, 5), (QList<int>{3, 4, 5, 8, 26})) << "421 applies to viscometers only";
  EXPECT_EQ(order.last(), 49);
  order.removeLast();
  EXPECT_TRUE(std::is_sorted(order.begin() + 5, order.end()));
  // Every request, reads included, goes to address 2.
  for (const QByteArray& r : sim.Requests()) EXPECT_EQ(uint8_t(r[0]), 2);
}

INSTANTIATE_TEST_SUITE_P(RegisterModes, RegisterRoundTripTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Registers32" : "Registers16"; });

// ---- A dump of one simulated unit, through the dump window, loaded into another

class DumpThenLoadTest : public RegisterLoadTest {
 protected:
  void SetUp() override {
    RegisterLoadTest::SetUp();
    // Two units of the same type and version that differ only in serial number.
    const InstrumentSim::Identity unit{.unitType = kUnitFQ11, .softwareVersion = QStringLiteral("V1.12")};
    AddUnit(1, unit);
    InstrumentSim::Identity second = unit;
    second.serialNumber = 999;
    AddUnit(2, second);
    Connect(QStringLiteral("1"), QStringLiteral("2"));
    ASSERT_TRUE(gConnectedUnit().Identified());
    Comms().hide();
    sim.SetRegister(1, 30, 2);  // the dump names the second unit, the one it is loaded into
    sim.SetRegister(1, 256, 0x3000003);
    sim.SetRegister(2, 256, 0x3000000);
    sim.ClearRequests();
    dialogs.messages.clear();
  }
  // A full dump of unit 1 with the dump window's Dump button.
  QString DumpUnit1() {
    // Removes any earlier file and clicks Dump; the path is returned whether or not the dump
    // finished.
    FrmDumpLoad& f = Window<FrmDumpLoad>();
    f.show();
    const QString path = QDir(ProgramDir()).filePath("unit1.txt");
    QFile::remove(path);
    f.TxtFilename->setText(path);
    f.BtnDump->click();
    return path;
  }
  void LoadIntoUnit2(const QString& path) {
    gCommsManager().SetDeviceSlaveAddress(2);
    sim.ClearRequests();
    dialogs.messages.clear();
    Load(path);
  }
  static QList<QByteArray> FileLines(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting on "\n" and trimming drops "\r" endings and indentation.
    QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray& line : lines) line = line.trimmed();
    return lines;
  }
  static QByteArray LineOf(const QList<QByteArray>& lines, int reg) {
    // Returns the first line that starts with "<reg> - ", or an empty array if there is none.
    for (const QByteArray& line : lines)
      if (line.startsWith(QByteArray::number(reg) + " - ")) return line;
    return {};
  }
};

TEST_F(DumpThenLoadTest, ADumpDuringTheDiagnosticsRecordsTheUnitsOwnSettings) {
  sim.SetRegister(1, 9, 7);
  sim.SetRegister(2, 9, 3);
  sim.SetRegister(2, 22, 0x5);
  // The diagnostics hold register 9 at 0, and the test then changes 22. The dump must end the
  // diagnostics, restore 9 to 7 and 22 to 0 on the unit, and record those values, which then load
  // into unit 2.
  picDiagnostics_Click();
  ASSERT_TRUE(gDiagnosticsLiveActive);
  ASSERT_EQ(sim.Register(1, 9), 0) << "the diagnostics hold the averaging at 0";
  sim.SetRegister(1, 22, 0x10);  // a fix of the verification window

  const QString path = DumpUnit1();
  EXPECT_EQ(sim.Register(1, 9), 7);
  EXPECT_EQ(sim.Register(1, 22), 0);
  EXPECT_FALSE(Window<FrmDiagnostics>().isVisible());
  EXPECT_FALSE(gDiagnosticsLiveActive);
  const QList<QByteArray> lines = FileLines(path);
  EXPECT_TRUE(LineOf(lines, 9).contains(" = 7 (")) << LineOf(lines, 9).toStdString();
  EXPECT_TRUE(LineOf(lines, 22).contains(" = &H00000000 ")) << LineOf(lines, 22).toStdString();

  LoadIntoUnit2(path);
  EXPECT_EQ(sim.Register(2, 9), 7);
  EXPECT_EQ(sim.Register(2, 22), 0);
  EXPECT_EQ(Titles(), QStringList{"Success"}) << dialogs.LastMessage().text.toStdString();
}

TEST_F(DumpThenLoadTest, SinglePrecisionValuesCrossBitForBit) {
  CDatabase& db = gDatabase();
  // A fixed seed gives the same images on every run.
  std::mt19937 random(182);
  QList<int16_t> floats;
  for (int16_t r = 0; r < CDatabase::kRegisterCount; ++r) {
    if (!db.IsSupportedRegister(r) || db.IsReadOnlyRegister(r) || db.GetDisplayType(r) != kDisplayFloat ||
        CDatabase::RegistersPerValue(db.GetCommsType(r)) != 1)
      continue;
    uint32_t image = 0;
    do image = random();
    while ((image & 0x7F800000) == 0x7F800000);  // no NaN or infinity: no register takes one
    sim.SetRegister(1, r, static_cast<int32_t>(image));
    // XOR with 0x5A changes the low bits, so unit 2 starts out different from unit 1.
    sim.SetRegister(2, r, static_cast<int32_t>(image ^ 0x5A));
    floats << r;
  }
  ASSERT_GT(floats.size(), 30);

  LoadIntoUnit2(DumpUnit1());
  EXPECT_EQ(Titles(), QStringList{"Success"}) << dialogs.LastMessage().text.toStdString();
  for (int16_t r : floats)
    EXPECT_EQ(uint32_t(sim.Register(2, r)), uint32_t(sim.Register(1, r))) << std::hex << "register " << std::dec << r;
}

// A never-calibrated unit's dates (0) are dumped as "0" and load back as 0;
// a calendar date would give the second unit a calibration date.
TEST_F(DumpThenLoadTest, ZeroDatesLoadBackAsZero) {
  for (int reg : {201, 202}) {
    sim.SetRegister(1, reg, 0);
    sim.SetRegister(2, reg, 0x0F0318);
  }
  const QString path = DumpUnit1();
  const QList<QByteArray> lines = FileLines(path);
  for (int reg : {201, 202}) EXPECT_TRUE(LineOf(lines, reg).endsWith(" = 0")) << LineOf(lines, reg).toStdString();
  LoadIntoUnit2(path);
  EXPECT_EQ(Titles(), QStringList{"Success"}) << dialogs.LastMessage().text.toStdString();
  EXPECT_EQ(sim.Register(2, 201), 0);
  EXPECT_EQ(sim.Register(2, 202), 0);
}

// A register holding a subnormal single is dumped as the number it is and
// loads back bit for bit, as every other value does.
TEST_F(DumpThenLoadTest, SubnormalValuesCrossBitForBit) {
  const struct {
    int reg;
    int32_t image;
  } cases[] = {{140, 0x00000001}, {141, static_cast<int32_t>(0x807FFFFFu)}};
  for (const auto& c : cases) {
    sim.SetRegister(1, c.reg, c.image);
    sim.SetRegister(2, c.reg, 0x3F800000);
  }
  LoadIntoUnit2(DumpUnit1());
  EXPECT_EQ(Titles(), QStringList{"Success"}) << dialogs.LastMessage().text.toStdString();
  for (const auto& c : cases) EXPECT_EQ(sim.Register(2, c.reg), c.image) << "register " << c.reg;
}

TEST_F(DumpThenLoadTest, AnAbortedDumpSaysSoAndItsLoadAsksBeforeWriting) {
  FrmDumpLoad& f = Window<FrmDumpLoad>();
  // ABORT pressed while the raw part reads register 66; taken in at its progress step.
  int readsOf66 = 0;
  // After each send, the first read (function byte 3) of register 66 posts a queued click on OK,
  // which the dump takes at that register's progress step.
  link.afterSend = [&] {
    if (sim.Requests().empty()) return;
    const QByteArray r = sim.Requests().back();
    if (r.size() >= 4 && uint8_t(r[1]) == 3 && ((uint8_t(r[2]) << 8) | uint8_t(r[3])) == 66 && ++readsOf66 == 1)
      QMetaObject::invokeMethod(f.BtnOK, "click", Qt::QueuedConnection);
  };
  const QString path = DumpUnit1();
  link.afterSend = nullptr;
  ASSERT_EQ(readsOf66, 1);
  const QList<QByteArray> lines = FileLines(path);
  EXPECT_FALSE(lines.contains("! Register dump generated by Varnel V6.2"));
  // The dump finishes register 66 and writes its line, then reports ABORTED at register 67, with
  // no generated-by trailer and no lines for 67 to 511.
  EXPECT_TRUE(lines.contains("! Register dump ABORTED at register 67.")) << lines.join('|').right(300).toStdString();
  EXPECT_FALSE(LineOf(lines, 66).isEmpty());
  for (int r = 67; r < 512; ++r) EXPECT_TRUE(LineOf(lines, r).isEmpty()) << r;
  EXPECT_EQ(f.LblWriting->text(), "Register dump ABORTED at register 67.");
  EXPECT_EQ(f.BtnOK->text(), "OK");
  // The abort flag is cleared before the load starts.
  gAbortRequested = false;

  // No writes nothing. Yes writes only registers below 67 and repeats the ABORTED line in the
  // final message.
  dialogs.AnswerMessage(Msg::No);
  LoadIntoUnit2(path);
  EXPECT_TRUE(Written().isEmpty());
  EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Information"}));
  EXPECT_TRUE(dialogs.messages.first().text.startsWith(
      "The file holds a dump that stopped before its end (\"Register dump ABORTED at register 67.\")"));

  dialogs.AnswerMessage(Msg::Yes);
  LoadIntoUnit2(path);
  const QList<int> written = Written();
  EXPECT_TRUE(written.contains(9));
  EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](int r) { return r < 67; }));
  EXPECT_EQ(Titles(), (QStringList{"WARNING!", "Register Load"}));
  EXPECT_TRUE(dialogs.LastMessage().text.contains("Register dump ABORTED at register 67."));
}

}  // namespace
