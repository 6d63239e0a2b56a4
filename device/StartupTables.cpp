/*
 * Fills the start-up tables that sit beside the register map, then loads the map itself.
 * BuildTables copies the 26 built-in option lists into gOptionLists and spreads the sparse
 * register-to-list entries over gOptionListIndex, with -1 for every other register. It also marks
 * each register "P" or "U" by its bank in gRegisterProtection and sets the six fixed units texts.
 * InitialiseTables runs that build first, then imports "database.vdb" from the program directory;
 * a failed import shows an error box and ends the process at once.
 */
#include "device/StartupTables.h"

#include <QStringList>

#include "base/Globals.h"
#include "base/ProcessEnd.h"
#include "device/CDatabase.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

// Only entries 0..25 are filled; the other slots of the 513 stay empty after BuildTables clears
// them.
std::array<QString, kStartupTableSize> gOptionLists;
// As a global it holds 0 in every slot until BuildTables fills it with -1, so reading it before
// InitialiseTables would send every register to list 0.
std::array<int16_t, kStartupTableSize> gOptionListIndex;
std::array<QString, kStartupTableSize> gRegisterProtection;
// Only slots 1..6 get text, one per negative code -1..-6; slot 0 and 7..16 stay empty.
std::array<QString, 17> gFixedUnitsText;

namespace {

// The built-in lists, value and text alternating.
const char16_t* const kOptionLists[26] = {
    u"0\\Type LD41\\1\\Type LD42\\2\\Type LD43\\3\\Type LD44\\5\\Veltrix fork",
    u"6\\PSI\\7\\bar\\10\\kg/cm²\\11\\Pa\\12\\kPa",
    u"32\\°C\\33\\°F",
    u"91\\g/cc\\92\\kg/m³\\93\\lb/gal\\94\\lb/ft³",
    u"0\\none\\1\\% mass\\2\\% volume\\3\\specific gravity\\4\\° Baumé\\5\\° Brix\\6\\quadratic equation"
    u"\\7\\API°",
    u"0\\none\\1\\density\\2\\% mass\\3\\% volume\\4\\° Baumé\\5\\° Brix\\6\\specific gravity\\7\\gravity"
    u"\\8\\API°\\9\\Plato\\10\\Twaddle\\11\\°Alcohol\\12\\[reserved 1]\\13\\[reserved 2]\\14\\[reserved 3]"
    u"\\15\\[reserved 4]\\16\\[reserved 5]\\17\\[reserved 6]\\18\\[reserved 7]\\19\\[reserved 8]",
    u"0\\none\\57\\%",
    u"0\\none\\1\\1 s\\2\\2 s\\3\\5 s\\4\\10 s\\5\\20 s\\6\\50 s\\7\\100 s",
    u"0\\line density\\1\\base density\\2\\temperature\\3\\special function\\4\\4 mA\\5\\12 mA\\6\\20 mA"
    u"\\8*\\ref density 2\\9*\\line dyn. viscosity\\10*\\line kin. viscosity\\11*\\base viscosity"
    u"\\12*\\CII\\13*\\CCAI",
    u"0\\alarm\\1\\frequency",
    u"0\\high\\1\\low",
    u"1\\4-20mA output 1 alarm\\2\\4-20mA output 2 alarm\\4\\4-20mA output 3 alarm\\8\\system error"
    u"\\16\\user alarm",
    u"0\\0%\\1\\0.5%\\2\\1%\\3\\2%\\4\\5%\\5\\10%",
    u"0\\crude [general crude]\\1\\refined [general product]\\2\\user K0 & K1",
    // Lists 14 and 15 are two texts joined; the second begins with "\".
    u"1\\override line density value\\2\\override base density value\\4\\override temperature value"
    u"\\8\\take Q measurement"
    u"\\16*\\override time period B\\&h20*\\(unused)\\&h40*\\override dyn. viscosity"
    u"\\&h80*\\override kin. viscosity\\&h100*\\override Q",
    u"1\\phase-locked loop is in lock\\2\\diagnostics on\\4\\4-20mA output 1 in alarm"
    u"\\8\\4-20mA output 2 in alarm\\16\\4-20mA output 3 in alarm\\32\\HART board fitted"
    u"\\128\\switch board fitted\\&H1000\\HART is in control of its 4-20mA output"
    u"\\&H2000\\status register corruption\\&H4000\\one or more status registers have been corrected"
    u"\\&H8000&\\status registers not updating - assume the worst"
    u"\\&H10000\\special range out of limits\\&H200000\\temperature reading too high"
    u"\\&H400000\\temperature reading too low\\&H800000\\ROM checksum fail"
    u"\\&H1000000\\FRAM0 write protect fail\\&H2000000\\FRAM1 write protect fail"
    u"\\&H4000000\\FRAM0 read/write error\\&H8000000\\FRAM1 read/write error"
    u"\\&H10000000\\FRAM0 checksum fail\\&H20000000\\FRAM1 checksum fail"
    u"\\&H40000000\\FRAM0 ACK/data error\\&H80000000\\FRAM1 ACK/data error",
    u"0\\Normal mode / Matrix\\1\\Normal mode / API\\2\\Entrained gas mode / Matrix\\3\\Entrained gas mode / API",
    u"0\\16-bit\\-1\\32-bit",
    u"0\\Big-Endian\\-1\\Little-Endian",
    u"0\\off\\1\\on",
    u"0\\line density\\1\\base density\\2\\temperature\\3\\time period\\4\\PRT resistance"
    u"\\5\\special function\\6\\pickup level\\7\\none\\8*\\ref density 2\\9*\\line dyn. viscosity"
    u"\\10*\\line kin. viscosity\\11*\\base viscosity\\12*\\CII\\13*\\CCAI",
    u"0\\off\\289\\line dyn visc\\290\\line kin visc (ASTM D341)",
    u"0\\cP\\1\\P",
    u"0\\Veltrix tube densitometer\\1\\Veltrix fork",
    u"0\\0.1°C\\1\\0.2°C\\2\\0.3°C\\3\\0.4°C\\4\\0.5°C",
    u"0\\TR21 Standard\\1\\TR21 Medium Q-Corrected\\2\\TR21 Medium / High Q-Corrected"
    u"\\3\\VS31 Dynamic Viscometer\\4\\VS31 Lenvara\\5\\VS31 Quellmont",
};

// Registers that have a built-in list or a code; every other register has -1.
struct ListIndexEntry {
  // Indexes gOptionListIndex unchecked, so it must stay below kStartupTableSize.
  int16_t reg;
  // Stored as is, whether a list number or a code.
  int16_t list;
};
// Ascending by register with no register twice, so the order of the filling loop never matters;
// several registers share a list, such as 10, 11 and 12 all on list 8.
constexpr ListIndexEntry kListIndex[] = {
    {0, 13},    {3, 3},     {4, 3},     {5, 2},     {6, 4},     {7, 5},      {8, 6},
    {9, 7},     {10, 8},    {11, 8},    {12, 8},    {13, 9},    {22, 0x100E}, {26, 1},
    {28, 10},   {29, 0x100B}, {31, 12}, {41, 0x2000}, {47, 18}, {48, 17},    {49, 16},
    {50, 19},   {52, 24},   {61, 23},   {62, 25},   {127, 0x1000}, {184, 20}, {201, 0x2000},
    {202, 0x2000}, {204, 0},  {255, 0x1000}, {256, 0x100F}, {262, 0x1000}, {403, 21}, {421, 22},
};

// The write-protected banks.
bool IsProtectedBank(int reg) {
  // Three banks of 64 registers each: for example 127 is "P", 128 is "U" and 192 is "P" again.
  return (reg >= 64 && reg <= 127) || (reg >= 192 && reg <= 255) || (reg >= 320 && reg <= 383);
}

void BuildTables() {
  // All 513 are cleared first, so a second build leaves no text behind in slots past 25.
  for (auto& list : gOptionLists) list.clear();
  // The count 26 must match kOptionLists; each literal is read up to its terminating null.
  for (int i = 0; i < 26; ++i) gOptionLists[static_cast<size_t>(i)] = QString::fromUtf16(kOptionLists[i]);

  // Set before the entries, so that only the listed registers get anything but -1.
  gOptionListIndex.fill(-1);
  // For example, {22, 0x100E} stores 4110 at slot 22, a code of 4096 or more that names no list.
  for (const ListIndexEntry& e : kListIndex) gOptionListIndex[static_cast<size_t>(e.reg)] = e.list;

  // Each register 0..512 gets exactly one of the two letters.
  for (int r = 0; r < kStartupTableSize; ++r)
    gRegisterProtection[static_cast<size_t>(r)] = IsProtectedBank(r) ? QStringLiteral("P") : QStringLiteral("U");

  // Slot 0 and slots 7..16 stay empty after this clear.
  for (auto& text : gFixedUnitsText) text.clear();
  gFixedUnitsText[1] = QStringLiteral("(none)");
  gFixedUnitsText[2] = QString::fromUtf16(u"µs");
  gFixedUnitsText[3] = QStringLiteral("mV");
  gFixedUnitsText[4] = QStringLiteral("ohms");
  gFixedUnitsText[5] = QString::fromUtf16(u"°C");
  gFixedUnitsText[6] = QStringLiteral("cSt");
}

}  // namespace

void InitialiseTables() {
  BuildTables();
  // The tables are already built when the import runs; a successful import returns here and
  // nothing more is done.
  if (gDatabase().ImportDatabase(Paths::InProgramDirectory(QStringLiteral("database.vdb")))) return;

  // Reached only when the import fails.
  Dialogs::MsgBox(QStringLiteral("ERROR: Unable to load Varnel's database. Please ensure that ") +
                      QStringLiteral("the file \"database.vdb\"") + QStringLiteral(" is in Varnel's directory and ") +
                      QStringLiteral("accessible. Program will now exit."),
                  Msg::OKOnly | Msg::Critical, QStringLiteral("Database Error"));
  // Without the register map nothing can run; the shutdown sequence is skipped.
  EndProgramNow(1);
}
