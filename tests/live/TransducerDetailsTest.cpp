// The transducer details: which registers each unit reads, what its rows
// show, and the stop request.
#include "live/TransducerDetails.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMap>
#include <QPushButton>

#include "base/Codes.h"
#include "base/Globals.h"
#include "device/ConnectedUnit.h"
#include "device/UnitTypes.h"
#include "live/DiagnosticsFixture.h"
#include "live/FrmDetails.h"
#include "platform/Cursor.h"
#include "support/QtPrinters.h"
#include "windows/Windows.h"

using TransducerDetails::Field;

namespace {

// Drives TransducerDetails::Read with two callbacks. One stores each field's text in shown; the
// other logs each register in reads and answers from values. A register missing from values
// answers an empty QVariant.
class TransducerDetailsTest : public DiagnosticsDbTest {
 protected:
  void SetUp() override {
    DiagnosticsDbTest::SetUp();
    // 204 is the unit type register, 57 the part number, and 201 and 202 the first and latest
    // calibration dates.
    values = {{203, 123456}, {204, 2}, {57, 0x1234}, {201, 20240105}, {202, 20251231},
              {267, 112},    {49, 1},  {61, 3},      {32, 4},         {45, 77}};
    gPortOpen = true;
    // Answered by the database: with the port marked open, a read outside
    // simulation would reach the real serial control.
    Simulate();
  }
  // Resets every global these tests change, so the next test starts with no stop request, no HART
  // board, the port closed, simulation off and no windows.
  void TearDown() override {
    gAbortRequested = false;
    gConnectedUnit().SetHARTBoard(false);
    gPortOpen = false;
    gSimulationMode = false;
    Windows::DestroyAll();
    DiagnosticsDbTest::TearDown();
  }

  bool Read() {
    reads.clear();
    shown.clear();
    return TransducerDetails::Read([this](Field f, const QString& text) { shown[f] = text; },
                                   [this](int16_t reg) {
                                     reads << reg;
                                     // The stop flag is raised inside the read of stopAt, so Read
                                     // can only notice it after that register's value is in.
                                     if (reg == stopAt) gAbortRequested = true;
                                     return values.value(reg);
                                   });
  }

  QMap<int16_t, QVariant> values;
  QList<int16_t> reads;
  QMap<Field, QString> shown;
  // No register is -1, so by default nothing stops the read.
  int16_t stopAt = -1;
};

TEST_F(TransducerDetailsTest, RegistersReadByUnit) {
  struct Case {
    const char* name;
    int32_t unitType;
    bool hartAtConnection;
    QList<int16_t> reads;
    QString type;
    QString softwareType;
    QString hardwareType;
  };
  const QString dynamic = UnitTypeDescription(kUnitVS31Dynamic, false);
  // Only the legacy unit with a HART board reads 204 and the HART registers 32 and 45. The dynamic
  // viscometer reads 61 instead.
  const Case cases[] = {
      {"legacy with HART", kUnitLegacy, true, {203, 204, 201, 202, 267, 49, 32, 45}, "", "", "Veltrix tube baseboard"},
      {"dynamic viscometer", kUnitVS31Dynamic, false, {203, 201, 202, 267, 61}, dynamic, "1 (Normal mode / API)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit(c.unitType, 112);
    gConnectedUnit().SetHARTBoard(c.hartAtConnection);
    ASSERT_TRUE(Read());
    QList<int16_t> expected = c.reads;
    // Register 57 is read only where the database supports it, just before the calibration dates.
    if (gDatabase().IsSupportedRegister(57)) expected.insert(expected.indexOf(201), 57);
    EXPECT_EQ(reads, expected);
    // An empty expected text leaves that field unchecked.
    if (!c.type.isEmpty()) {
      EXPECT_EQ(shown[Field::Type], c.type);
    }
    if (!c.softwareType.isEmpty()) {
      EXPECT_EQ(shown[Field::SoftwareType], c.softwareType);
    }
    if (!c.hardwareType.isEmpty()) {
      EXPECT_EQ(shown[Field::HardwareType], c.hardwareType);
    }
  }
}

TEST_F(TransducerDetailsTest, VeltrixUnitNeverReadsTheHartRegisters) {
  Unit(kUnitTR21MediumQ, 112);
  gConnectedUnit().SetHARTBoard(false);
  ASSERT_TRUE(Read());
  EXPECT_FALSE(reads.contains(32));
  EXPECT_FALSE(reads.contains(45));
  EXPECT_TRUE(reads.contains(61));
  // Without the HART reads, the HART rows are hidden too.
  EXPECT_FALSE(TransducerDetails::VisibleRows().hart);
}

TEST_F(TransducerDetailsTest, UnitTypeRegisterFiveOrUnreadableShowsTheDescription) {
  Unit(kUnitTR21MediumQ, 112);
  const QString description = UnitTypeDescription(kUnitTR21MediumQ, false);
  // A type register of 5, or one that cannot be read, shows the unit type's description. Any other
  // value, such as 2, shows some other non-empty text.
  for (const QVariant& v : {QVariant(5), QVariant()}) {
    values[204] = v;
    ASSERT_TRUE(Read());
    EXPECT_EQ(shown[Field::Type], description);
  }
  values[204] = 2;
  ASSERT_TRUE(Read());
  EXPECT_NE(shown[Field::Type], description);
  EXPECT_FALSE(shown[Field::Type].isEmpty());
}

TEST_F(TransducerDetailsTest, TextValuesEndAtTheirFirstNul) {
  Unit(kUnitTR21MediumQ, 112);
  const struct {
    QString stored, shown;
  } cases[] = {{QString(16, QChar(u'\0')), QString()},
               {QStringLiteral("AB12") + QString(12, QChar(u'\0')), QStringLiteral("AB12")},
               {QStringLiteral("PART 7"), QStringLiteral("PART 7")}};
  for (const auto& c : cases) {
    values[57] = c.stored;
    ASSERT_TRUE(Read());
    EXPECT_EQ(shown[Field::FullPartNum], c.shown) << c.shown.toStdString();
  }
}

TEST_F(TransducerDetailsTest, StopWhileReadingTheLatestCalibrationDate) {
  Unit(kUnitTR21MediumQ, 112);
  stopAt = 202;
  // A stop makes Read return false after register 202. The latest calibration date is still shown,
  // and register 267 is never read.
  EXPECT_FALSE(Read());
  EXPECT_EQ(reads.last(), 202);
  EXPECT_FALSE(reads.contains(267));
  EXPECT_TRUE(shown.contains(Field::LastCal));
}

TEST_F(TransducerDetailsTest, WindowRowsAndAbort) {
  Unit(kUnitLegacy, 108);
  gConnectedUnit().SetHARTBoard(true);
  FrmDetails& window = Window<FrmDetails>();
  window.UpdateState();
  // The HART row shows for a legacy unit with a HART board and hides for the TR21. The part number
  // row follows support for register 57.
  EXPECT_FALSE(window.LblHARTAddress->isHidden());
  EXPECT_EQ(window.lblFullPartNum->isHidden(), !gDatabase().IsSupportedRegister(57));
  Unit(kUnitTR21MediumQ, 112);
  window.UpdateState();
  EXPECT_TRUE(window.LblHARTAddress->isHidden());

  // A stop request made before the read ends it at the first stop test.
  window.show();
  gAbortRequested = true;
  ReadTransducerDetails();
  // The stop closes the window and leaves it enabled, clears both stop flags and restores the
  // cursor.
  EXPECT_EQ(dialogs.LastMessage().text, "Transducer details ABORTED.");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.isEnabled());
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(gAbortableOperation);
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(TransducerDetailsTest, WindowReadsInSimulation) {
  Unit(kUnitTR21MediumQ, 112);
  FrmDetails& window = Window<FrmDetails>();
  window.UpdateState();
  window.show();
  ReadTransducerDetails();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isEnabled());
  // In simulation the read fills the rows, the window stays open and no message is shown.
  EXPECT_FALSE(window.LblSoftVer->text().isEmpty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(TransducerDetailsTest, EveryUnitTypeDescriptionFitsItsLabel) {
  FrmDetails& window = Window<FrmDetails>();
  QLabel* label = window.LblType;
  for (int32_t type : {kUnitLegacy, kUnitTR21Standard, kUnitTR21MediumQ, kUnitTR21MediumHighQ, kUnitVS31Dynamic,
                       kUnitVS31Lenvara, kUnitVS31Quellmont, kUnitFQ11}) {
    const QString text = UnitTypeDescription(type, false);
    // The text's bounding box is measured at the label's width with its own wrap mode. The
    // 1000-pixel height only leaves room for the measurement.
    const int flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), flags, text);
    EXPECT_LE(needed.width(), label->width()) << text.toStdString();
    EXPECT_LE(needed.height(), label->height()) << text.toStdString();
  }
}

TEST_F(TransducerDetailsTest, EveryLegendEndsBeforeItsValue) {
  FrmDetails& window = Window<FrmDetails>();
  const std::pair<QLabel*, QLabel*> rows[] = {
      {window.Label1, window.LblSlave},       {window.Label2, window.LblSerial},
      {window.Label3, window.LblType},        {window.lblFullPartNumLegend, window.lblFullPartNum},
      {window.Label4, window.LblFirstCal},    {window.Label5, window.LblLastCal},
      {window.Label7, window.LblSoftVer},     {window.Label8, window.LblSoftwareType},
      {window.Label6, window.LblHardwareType}, {window.LblHARTAddressLegend, window.LblHARTAddress},
      {window.LblHARTAssemblyLegend, window.LblHARTAssembly}};
  for (const auto& [legend, value] : rows) {
    // At least a blank between them, as the legends that end in one have.
    const QFontMetrics metrics = legend->fontMetrics();
    // The legend's trimmed text plus one blank must end at or before the value label's left edge.
    const int end = legend->x() + metrics.horizontalAdvance(legend->text().trimmed() + QLatin1Char(' '));
    EXPECT_LE(end, value->x()) << legend->text().toStdString();
  }
}

}  // namespace
