/*
 * Imports the shipped data/database.vdb in every test's setup and checks it against what the
 * program needs. It checks records for the registers the windows and services name, option lists
 * matching the built-in tables from StartupTables, field types consistent with comms and display
 * types, availability bits and simulation values, and read-only rules. A register counts as
 * present only when its availability is non-zero.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "base/VbNumber.h"
#include "device/ConnectedUnit.h"
#include "device/DatabaseTestSupport.h"
#include "device/StartupTables.h"
#include "support/ProgramEnd.h"

namespace {

class ShippedDatabaseTest : public DatabaseFileTest {
 protected:
  void SetUp() override {
    DatabaseFileTest::SetUp();
    // The result is kept rather than asserted, so the other tests still run and report their own
    // failures.
    loaded = db->ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb");
  }
  bool Exists(int reg) const { return db->Location(reg)->Availability != 0; }
  bool loaded = false;
};

// Every register the program's windows and services name.
QList<int> NamedRegisters() {
  QList<int> regs = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,
                     18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  32,  45,  47,  48,  49,
                     53,  54,  55,  57,  61,  62,  64,  65,  66,  67,  68,  69,  70,  71,  201, 202, 203, 204,
                     256, 257, 258, 259, 260, 261, 263, 264, 265, 267, 286, 287, 288, 289, 290, 291, 292, 293,
                     295, 296, 321, 325, 337, 338, 339, 343, 384, 385, 387, 388, 400, 401, 402, 403, 404, 421,
                     425, 440};
  // Registers 128 to 186 except 172, followed by further closed ranges.
  for (int r = 128; r <= 186; ++r)
    if (r != 172) regs << r;
  for (int r = 192; r <= 200; ++r) regs << r;
  for (int r = 322; r <= 328; ++r) regs << r;
  for (int r = 340; r <= 346; ++r) regs << r;
  for (int r = 405; r <= 420; ++r) regs << r;
  for (int r = 422; r <= 428; ++r) regs << r;
  for (int r = 437; r <= 443; ++r) regs << r;
  return regs;
}

}  // namespace

TEST_F(ShippedDatabaseTest, LoadsWithoutAnyLogLineOrMessage) {
  EXPECT_TRUE(loaded);
  EXPECT_EQ(LogLines(), QStringList{});
  EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(ShippedDatabaseTest, ProgramDirectoryCopyIsTheSameFile) {
  // The program directory copy must match the source byte for byte.
  QFile source(VARNEL_SOURCE_DIR "/data/database.vdb"), copy(VARNEL_PROGRAM_DIR "/database.vdb");
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const QByteArray bytes = source.readAll();
  EXPECT_EQ(bytes, copy.readAll());
  // CR LF everywhere: an LF-only checkout would read as one line.
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
  EXPECT_EQ(bytes.count("\r\n"), bytes.count('\r'));
}

TEST_F(ShippedDatabaseTest, EveryNamedRegisterHasARecord) {
  for (int r : NamedRegisters()) {
    EXPECT_TRUE(Exists(r)) << r;
    EXPECT_FALSE(db->Location(r)->Description.isEmpty()) << r;
  }
  // Continuation registers of texts and meaningless index entries have none.
  for (int r : {31, 41, 50, 52, 58, 59, 60, 127, 255, 262, 268}) EXPECT_FALSE(Exists(r)) << r;
}

// Each built-in list is a backslash-separated run of value and description pairs, and a value may
// carry '*', which is dropped before NumberTextValue. Lists indexed outside 0..25 and absent
// registers are skipped. The database may hold more options than the built-in list but not fewer,
// and only the leading pairs both share are compared.
TEST_F(ShippedDatabaseTest, OptionListsFollowTheBuiltInLists) {
  WriteOneRegisterFile();
  ProgramEndCatcher catcher;  // never end the test run
  InitialiseTables();
  for (int r = 0; r < CDatabase::kRegisterCount; ++r) {
    const int list = gOptionListIndex[r];
    if (list < 0 || list > 25 || !Exists(r)) continue;
    const QStringList fields = gOptionLists[list].split('\\');
    const int pairs = static_cast<int>(fields.size() / 2);
    const int count = db->OptionList(r)->Count;
    if (r != 184) {  // the user alarm keeps the legacy variables only
      EXPECT_GE(count, pairs) << r;
    }
    for (int p = 0; p < std::min(pairs, count); ++p) {
      QString value = fields[2 * p];
      value.remove('*');
      EXPECT_EQ(db->Option(r, p)->Value, static_cast<int32_t>(NumberTextValue(value))) << r << " " << p;
      EXPECT_EQ(db->Option(r, p)->Description, fields[2 * p + 1]) << r << " " << p;
    }
  }
  EXPECT_EQ(db->Option(5, 1)->Description, QString::fromUtf8("°F"));
}

// Each present record must have no '=' in its description and a numeric variance. Its simulation
// base must be typed by comms type, and texts, option displays and integers take zero variance.
// Options exist exactly for option-type displays, with unique values and non-zero availability.
// There is no software issue and no dynamic read-only flag.
TEST_F(ShippedDatabaseTest, RecordsAreConsistent) {
  for (int r = 0; r < CDatabase::kRegisterCount; ++r) {
    const RegisterLocation* loc = db->Location(r);
    const RegisterOptionList* list = db->OptionList(r);
    if (!Exists(r)) {
      EXPECT_EQ(list->Count, 0) << r;
      continue;
    }
    EXPECT_FALSE(loc->Description.contains('=')) << r;
    EXPECT_TRUE(IsNumberText(loc->SimVariance.toString(), '.')) << r;
    const bool text = loc->CommsType >= kCommsText8;
    if (text) {
      EXPECT_EQ(loc->SimBaseValue.typeId(), QMetaType::QString) << r;
    }
    if (loc->CommsType == kCommsInt) {
      EXPECT_EQ(loc->SimBaseValue.typeId(), QMetaType::Int) << r;
    }
    if (loc->CommsType == kCommsFloat) {
      EXPECT_EQ(loc->SimBaseValue.typeId(), QMetaType::Double) << r;
    }
    if (text || loc->DisplayType >= kDisplayOption || loc->CommsType == kCommsInt) {
      EXPECT_EQ(NumberTextValue(loc->SimVariance.toString()), 0.0) << r;
    }
    EXPECT_EQ(loc->DisplayType >= kDisplayOption, list->Count > 0) << r;
    QSet<int32_t> values;
    for (int i = 0; i < list->Count; ++i) {
      EXPECT_FALSE(values.contains(db->Option(r, i)->Value)) << r << " option " << i;
      values.insert(db->Option(r, i)->Value);
      EXPECT_NE(db->Option(r, i)->Availability, 0) << r << " option " << i;
    }
    EXPECT_EQ(loc->RequiredSWIssue, 0) << r;
    EXPECT_FALSE(loc->DynamicReadOnly) << r;
  }
}

// Availability 255 covers every unit type, 64 covers no unit and Quellmont, and 16 is the VS31
// dynamic type. Register 261 must apply to exactly the types 287 does not: 255 with 287's bits
// cleared.
TEST_F(ShippedDatabaseTest, SimulationAndIdentificationNeeds) {
  EXPECT_EQ(db->Location(47)->Availability, 255);
  EXPECT_EQ(db->Location(203)->Availability, 255);
  EXPECT_EQ(db->Location(256)->Availability, 255);
  for (int r : {61, 62, 203, 204, 321}) EXPECT_TRUE(db->Location(r)->Availability & 64) << r;
  for (int r : {11, 16, 17, 68, 69, 142, 143}) EXPECT_EQ(db->Location(r)->Availability, db->Location(11)->Availability) << r;
  for (int r : {1, 3, 5, 9, 10, 55, 137, 140, 141, 421, 422, 423, 424, 426, 427, 428})
    EXPECT_TRUE(db->Location(r)->Availability & 16) << r;
  EXPECT_EQ(db->Location(286)->Availability, db->Location(287)->Availability);
  EXPECT_EQ(db->Location(261)->Availability, 255 & ~db->Location(287)->Availability);
  const int aout1 = db->Location(10)->SimBaseValue.toInt();
  EXPECT_TRUE(aout1 == 0 || aout1 == 2 || aout1 == 9 || aout1 == 10);
  const int offset2 = db->Location(68)->SimBaseValue.toInt(), range2 = db->Location(69)->SimBaseValue.toInt();
  EXPECT_TRUE(offset2 >= 250 && offset2 <= 400);
  EXPECT_TRUE(range2 >= 2800 && range2 <= 4000);
  const int status = db->Location(256)->SimBaseValue.toInt();
  EXPECT_EQ(status & 0x3, 0x3);               // in lock, diagnostics on
  EXPECT_EQ(status & 0xFFF1E01C, 0);          // no alarm, no start-up notice
  EXPECT_NE(db->Location(265)->SimBaseValue.toDouble(), 0.0);
  EXPECT_EQ(db->Location(267)->SimBaseValue.toString(), "SIMV9.99");
  EXPECT_GE(db->Location(267)->CommsType, kCommsText8);
  EXPECT_EQ(db->Location(57)->CommsType, kCommsText16);
  // The option with value 33 on register 5 must be °F.
  EXPECT_EQ(db->Option(5, db->OptionIndexFromValue(5, 33))->Description, QString::fromUtf8("°F"));
}

// Registers the program writes must not be read-only, even under the VS31 dynamic type, where
// DynamicReadOnly records become read-only. Absent registers are skipped.
TEST_F(ShippedDatabaseTest, WrittenRegistersStayWritable) {
  QList<int> writable = {47, 48, 49, 53, 54, 55, 203, 173, 174, 181, 321, 325, 337, 338, 339, 343, 400, 401, 402,
                         425, 440, 384, 385, 387, 388};
  for (int r = 0; r <= 30; ++r) writable << r;
  for (int r : NamedRegisters())
    if ((r >= 64 && r <= 71) || (r >= 128 && r <= 200) || (r >= 322 && r <= 346) || (r >= 403 && r <= 443))
      writable << r;
  gConnectedUnit().SetUnitType(kUnitVS31Dynamic);  // also on the dynamic viscometer
  for (int r : writable)
    if (Exists(r)) {
      EXPECT_FALSE(db->IsReadOnlyRegister(static_cast<int16_t>(r))) << r;
    }
  // These registers must read as read-only under the same unit type.
  for (int r : {57, 61, 62, 256, 257, 258, 259, 260, 261, 263, 264, 265, 267, 286, 287, 288, 289, 290, 291, 292, 293,
                295, 296})
    EXPECT_TRUE(db->IsReadOnlyRegister(static_cast<int16_t>(r))) << r;
  // Legacy-only registers do not apply to Veltrix units.
  for (int r : {12, 13, 18, 19, 28, 29, 32, 45, 70, 71, 133, 134, 135, 136, 144, 145, 184, 185, 186, 197, 198, 199,
                200})
    EXPECT_EQ(db->Location(r)->Availability, 1) << r;
}
