/*
 * Writes the configuration summary at the head of a full register dump as rows of cells through
 * the text manager. Each section writer uses the connected unit's type, family, software version
 * and supported registers to decide which rows to write. It passes register numbers with format
 * codes, so the text manager fills in the values. DumpConfigurationSummary runs the thirteen
 * writers in order, steps progress after each and stops at the first that returns false. Only the
 * sections that read registers 49, 27, 6 or 403 here can fail, and a row they leave open is closed
 * by EndWithinRow.
 */
#include "registertools/ConfigurationSummary.h"

#include <functional>
#include <initializer_list>
#include <optional>

#include "base/Codes.h"
#include "base/Globals.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/UnitTypes.h"

namespace {

// A text cell, or a value cell of a register with its format code.
struct Cell {
  // -1 marks a text cell; zero or more is the register whose value fills the cell.
  int16_t reg = -1;
  QString text;  // the text of a text cell; the format code of a value cell
};

Cell T(const char* text) { return {-1, QString::fromLatin1(text)}; }
Cell T(const QString& text) { return {-1, text}; }
Cell V(int16_t reg, const char* format = "") { return {reg, QString::fromLatin1(format)}; }
// A text cell with empty text, used for blank columns and, on its own, for an empty row.
const Cell kBlank{};

// bEndLine closes the line after this cell; cells written with false keep the row open for more.
void WriteCell(const Cell& cell, bool bEndLine) {
  CTextManager& text = gTextManager();
  if (cell.reg < 0)
    text.AddFormattedTextToRegDump(cell.text, bEndLine);
  else
    text.AddFormattedValueToRegDump(cell.reg, cell.text, bEndLine);
}

// Cells of a row left to right; the row stays open for more cells.
void Cells(std::initializer_list<Cell> cells) {
  for (const Cell& cell : cells) WriteCell(cell, false);
}

// A whole row: its last cell ends the line.
void Row(const std::vector<Cell>& cells) {
  // Only the last cell passes true; an empty vector writes nothing and ends no line.
  for (size_t i = 0; i < cells.size(); ++i) WriteCell(cells[i], i + 1 == cells.size());
}
void Row(std::initializer_list<Cell> cells) { Row(std::vector<Cell>(cells)); }
void EmptyRow() { Row({kBlank}); }

// The summary ends inside a row: the cells written so far become a line of
// their own.
bool EndWithinRow() {
  // Empty raw text with end of line closes the open row. Returning false lets a section end the
  // summary with a single return.
  gTextManager().AddRawTextToRegDump(QString(), true);
  return false;
}

std::optional<double> Read(int16_t reg) { return ToDouble(gTextManager().SummaryValue(reg)); }
bool Supported(int16_t reg) { return gDatabase().IsSupportedRegister(reg); }
bool IsUnit(int32_t unitType) { return gConnectedUnit().UnitType() == unitType; }
QString Hyphens(int count) { return QString(count, u'-'); }

// --- Section 2 tables --------------------------------------------------------

struct KFactor {
  const char* name;
  int16_t current;
  int16_t protectedCopy;
  bool legacyOnly;
};
// Each factor's protected copy is 64 registers above its current one (128 and 192). Factors marked
// legacyOnly are left out for Veltrix units.
constexpr KFactor kKFactors[] = {
    {"K0", 128, 192, false},  {"K1", 129, 193, false},  {"K2", 130, 194, false},
    {"K18", 131, 195, false}, {"K19", 132, 196, false}, {"K20A", 133, 197, true},
    {"K20B", 134, 198, true}, {"K21A", 135, 199, true}, {"K21B", 136, 200, true},
};

// A factor in two ranges: kV factors medium (a, b) and high (c, d); V factors
// range 1 (a, b) and range 2 (c, d); each the current and the protected copy.
struct RangeFactor {
  const char* name;
  int16_t a, b, c, d;
};
constexpr RangeFactor kKVFactors[] = {
    {"kV4", 437, 340, 441, 344},
    {"kV5", 438, 341, 442, 345},
    {"kV6", 439, 342, 443, 346},
};
constexpr RangeFactor kVFactors[] = {
    {"V0", 422, 322, 426, 326},
    {"V1", 423, 323, 427, 327},
    {"V2", 424, 324, 428, 328},
};

void KFactorBlock() {
  Row({T("K factors:"), T("Current"), T("Protected")});
  Row({kBlank, T(Hyphens(9)), T(Hyphens(11))});
  for (const KFactor& k : kKFactors)
    if (!k.legacyOnly || !gConnectedUnit().IsVeltrix()) Row({T(k.name), V(k.current, "6E"), V(k.protectedCopy, "6E")});
  EmptyRow();
}

void KVFactorBlock() {
  // A kUnitTR21MediumQ unit has one kV range: only registers a and b are written, under a
  // three-column heading.
  const bool oneRange = IsUnit(kUnitTR21MediumQ);
  if (oneRange) {
    Row({T("kV factors:"), T("Current"), T("Protected")});
    Row({kBlank, T(Hyphens(9)), T(Hyphens(11))});
  } else {
    Row({T("kV factors:"), T("MED Current"), T("MED Protected"), T("HI Current"), T("HI Protected")});
    Row({kBlank, T(Hyphens(13)), T(Hyphens(15)), T(Hyphens(12)), T(Hyphens(14))});
  }
  for (const RangeFactor& k : kKVFactors) {
    // Each factor row ends with a blank cell, so its line ends in an empty column.
    if (oneRange)
      Row({T(k.name), V(k.a, "6E"), V(k.b, "6E"), kBlank});
    else
      Row({T(k.name), V(k.a, "6E"), V(k.b, "6E"), V(k.c, "6E"), V(k.d, "6E"), kBlank});
  }
  EmptyRow();
}

// A: dynamic viscometer up to 1.09 (range 2 only); B: dynamic viscometer
// 1.10 (no range 1 protected copy); C: the rest.
void VFactorBlock() {
  const int16_t s = gConnectedUnit().SoftwareVersion();
  const bool dynamic = IsUnit(kUnitVS31Dynamic);
  // For example, a dynamic viscometer at version 109 gives A, at 110 gives B and at 111 gives C;
  // any other unit type gives C whatever its version.
  const char layout = dynamic && s <= 109 ? 'A' : (dynamic && s == 110 ? 'B' : 'C');
  if (layout == 'A') {
    Row({T("V factors:"), kBlank, kBlank, T("Current"), T("Protected")});
    Row({kBlank, kBlank, kBlank, T(Hyphens(9)), T(Hyphens(11))});
  } else {
    Row({T("V factors:"), T("Rng1 Current"), layout == 'B' ? kBlank : T("Rng1 Protected"), T("Rng2 Current"),
         T("Rng2 Protected")});
    Row({kBlank, T(Hyphens(13)), layout == 'B' ? kBlank : T(Hyphens(15)), T(Hyphens(12)), T(Hyphens(14))});
  }
  for (const RangeFactor& v : kVFactors) {
    switch (layout) {
      case 'A':
        // Under layout A, versions below 109 have no range 2 protected copy, so that column stays
        // blank.
        Row({T(v.name), kBlank, kBlank, V(v.c, "6E"), s < 109 ? kBlank : V(v.d, "6E")});
        break;
      case 'B':
        Row({T(v.name), V(v.a, "6E"), kBlank, V(v.c, "6E"), V(v.d, "6E")});
        break;
      default:
        Row({T(v.name), V(v.a, "6E"), V(v.b, "6E"), V(v.c, "6E"), V(v.d, "6E")});
    }
  }
  EmptyRow();
}

// --- Section 8 blocks -----------------------------------------------------------

constexpr int16_t kMatrixTemperature = 147;  // the five temperatures 147 to 151
constexpr int16_t kMatrixDensity = 152;      // curve c at temperature i: 151 + c + 4i
constexpr int kMatrixPoints = 5;

bool MatrixBlock() {
  Row({T("Ref density matrix:")});
  Row({T("Temperature"), T("Curve 1 density"), T("Curve 2 density"), T("Curve 3 density"), T("Curve 4 density")});
  Row({T(Hyphens(13)), T(Hyphens(18)), T(Hyphens(18)), T(Hyphens(18)), T(Hyphens(18))});
  for (int i = 0; i < kMatrixPoints; ++i) {
    // With i = 2 the row reads temperature register 149 and densities 160 to 163 (152 + 4·2).
    const auto d = static_cast<int16_t>(kMatrixDensity + 4 * i);
    Row({V(static_cast<int16_t>(kMatrixTemperature + i), "2F"), V(d, "3F"), V(static_cast<int16_t>(d + 1), "3F"),
         V(static_cast<int16_t>(d + 2), "3F"), V(static_cast<int16_t>(d + 3), "3F")});
  }
  Cells({T("Ref temperature: ")});
  // Register 27 picks which of the five temperatures is the reference.
  const std::optional<double> value = Read(27);
  // When either Read or ToInt16 gives nothing, the summary ends with the "Ref temperature" row
  // closed on its own.
  const std::optional<int16_t> t = value ? ToInt16(*value) : std::nullopt;
  if (!t) return EndWithinRow();
  if (*t < 0 || *t >= kMatrixPoints)
    Row({T("???")});
  else
    Row({V(static_cast<int16_t>(kMatrixTemperature + *t), "2F")});
  return true;
}

void ApiBlock() {
  const bool dynamic = IsUnit(kUnitVS31Dynamic);
  Row({T("Ref density API:")});
  if (!dynamic) {
    Row({T("Product type"), T("K0"), T("K1")});
    Row({V(0), V(182), V(183)});
  }
  EmptyRow();
  if (dynamic)
    Row({T("Referral temperature:"), V(1, "2F"), kBlank});
  else
    Row({T("Referral temperature:"), V(1, "2F"), T("Referral pressure:"), V(2, "5F"), kBlank});
}

// Register 49 holding 0 or 2 selects matrix referral; any other value API.
bool IsMatrixReferral(double method) { return method == 0 || method == 2; }

}  // namespace

// Dynamic viscometers show the slave address and serial number as text from labels rather than
// registers 30 and 203, together with fixed type texts.
bool DumpSummaryIdentity(const SummaryLabels& labels) {
  if (IsUnit(kUnitVS31Dynamic)) {
    Row({T("Slave address:"), T(labels.slave), kBlank, T("Serial number:"), T(labels.serial)});
    Row({T("Basic unit type:"), T("Veltrix fork")});
    Row({T("Basic h/w type:"), T("Veltrix fork baseboard")});
    Row({T("Extended h/w type:"), V(62)});
    Row({T("Software type:"), T("Normal mode / API"), kBlank, T("Software version:"), V(267)});
    EmptyRow();
    return true;
  }
  Row({T("Slave address:"), V(30), kBlank, T("Serial number:"), V(203)});
  Row({T("Basic unit type:"), V(204)});
  if (Supported(61))
    Row({T("Basic h/w type:"), V(61)});
  else
    Row({T("Basic h/w type:"), T("Veltrix tube baseboard")});
  if (gConnectedUnit().IsVeltrix()) {
    // Versions up to 107 get the unit type's description instead of register 62.
    if (gConnectedUnit().SoftwareVersion() > 107)
      Row({T("Extended h/w type:"), V(62)});
    else
      Row({T("Extended h/w type:"), T(UnitTypeDescription(gConnectedUnit().UnitType(), false))});
  }
  Row({T("Software type:"), V(49), kBlank, T("Software version:"), V(267)});
  EmptyRow();
  return true;
}

bool DumpSummaryCoefficients() {
  Row({T("Coefficients:")});
  if (!IsUnit(kUnitVS31Dynamic)) KFactorBlock();
  // kV factors appear only for the remaining unit types, and then only above software version 107.
  const bool withoutKV =
      IsUnit(kUnitLegacy) || IsUnit(kUnitTR21Standard) || IsUnit(kUnitVS31Dynamic) || IsUnit(kUnitFQ11);
  if (!withoutKV && gConnectedUnit().SoftwareVersion() > 107) KVFactorBlock();
  if (gConnectedUnit().IsViscometer()) VFactorBlock();
  Row({T("Latest cal:"), V(202), kBlank, T("Original cal:"), V(201)});
  EmptyRow();
  return true;
}

bool DumpSummaryAnalogueOutputs() {
  // Non-Veltrix units have three outputs; Veltrix units have two when register 11 is supported,
  // else one.
  const int outputs = !gConnectedUnit().IsVeltrix() ? 3 : (Supported(11) ? 2 : 1);
  std::vector<Cell> header{T("Analogue outputs:")};
  std::vector<Cell> rule{kBlank};
  std::vector<Cell> variables{T("Variable")};
  std::vector<Cell> at4mA{T("4mA value")};
  std::vector<Cell> at20mA{T("20mA value")};
  for (int k = 1; k <= outputs; ++k) {
    header.push_back(T(QStringLiteral("Output %1").arg(k)));
    rule.push_back(T(Hyphens(9)));
    // Output k uses register 9 + k for its variable and 138 + 2k and 139 + 2k for its 4 mA and 20
    // mA values, so output 2 reads 11, 142 and 143.
    variables.push_back(V(static_cast<int16_t>(9 + k)));
    at4mA.push_back(V(static_cast<int16_t>(138 + 2 * k)));
    at20mA.push_back(V(static_cast<int16_t>(139 + 2 * k)));
  }
  // Each of the five rows gets a trailing blank before it is written, so all of them end one
  // column after the last output.
  for (std::vector<Cell>* row : {&header, &rule, &variables, &at4mA, &at20mA}) {
    row->push_back(kBlank);
    Row(*row);
  }
  EmptyRow();
  if (!gConnectedUnit().IsVeltrix()) {
    Row({T("Pulse output type:"), V(13)});
    EmptyRow();
  }
  return true;
}

bool DumpSummaryAlarms() {
  // Veltrix units have no alarm section; returning true lets the summary go on.
  if (gConnectedUnit().IsVeltrix()) return true;
  Row({T("Alarms:")});
  Row({T("Untriggered level:"), V(28)});
  Row({T("Coverage:"), V(29)});
  Row({T("User alarm:"), T("Variable"), T("Low value"), T("High value")});
  Row({kBlank, T(Hyphens(9)), T(Hyphens(10)), T(Hyphens(12))});
  Row({kBlank, V(184), V(186), V(185)});
  EmptyRow();
  return true;
}

bool DumpSummaryTemperature() {
  Row({T("Temperature:")});
  Row({T("Current value:"), V(259, "2F"), V(5)});
  if (!IsUnit(kUnitVS31Dynamic)) Row({T("Offset:"), V(181, "2F")});
  EmptyRow();
  return true;
}

bool DumpSummaryPressure() {
  if (IsUnit(kUnitVS31Dynamic)) return true;
  Row({T("Pressure:")});
  Row({T("Current value:"), V(146, "2F"), V(26)});
  EmptyRow();
  return true;
}

bool DumpSummaryLineDensity() {
  Row({T("Line density:")});
  Row({T("Current value:"), V(257, "3F"), V(3)});
  if (!IsUnit(kUnitVS31Dynamic)) Row({T("Scale:"), V(174, "1F"), T("Offset:"), V(173, "3F")});
  EmptyRow();
  return true;
}

bool DumpSummaryReferredDensity() {
  const bool dynamic = IsUnit(kUnitVS31Dynamic);
  Row({T("Referred density:")});
  if (dynamic) {
    Row({T("API ref density:"), V(55, "3F"), V(4)});
    Row({T("API ref temperature:"), V(1, "2F"), V(5)});
  } else {
    Row({T("Current value:"), V(258, "3F"), V(4)});
    // The method row is started before the check, so a missing register 49 leaves it open for
    // EndWithinRow to close.
    const std::optional<double> method = Read(49);
    Cells({T("Ref density calc:")});
    if (!method) return EndWithinRow();
    Row({T(IsMatrixReferral(*method) ? "Matrix" : "API")});
  }
  EmptyRow();
  // Register 49 is read again for the block choice; a dynamic unit always gets the API block
  // whatever it holds.
  const std::optional<double> method = Read(49);
  if (dynamic) {
    ApiBlock();
  } else {
    // No row is open at this point, so the summary simply ends.
    if (!method) return false;
    if (IsMatrixReferral(*method)) {
      // A missing register 27 inside MatrixBlock also ends the whole summary.
      if (!MatrixBlock()) return false;
    } else {
      ApiBlock();
    }
  }
  EmptyRow();
  return true;
}

bool DumpSummarySpecialFunction() {
  if (IsUnit(kUnitVS31Dynamic)) return true;
  Row({T("Special function:")});
  Row({kBlank, T("Type"), T("Name"), T("Units")});
  Row({kBlank, T(Hyphens(5)), T(Hyphens(5)), T(Hyphens(6))});
  // Register 6 is written as a cell first, then read to decide the rest of this row.
  Cells({kBlank, V(6)});
  // Only the low 16 bits of register 6 name the type; 6 is the quadratic equation.
  const std::optional<double> value = Read(6);
  const std::optional<int32_t> type = value ? ToInt32(*value) : std::nullopt;
  if (!type) return EndWithinRow();
  // For example, a register 6 value of 0x10006 still counts as the quadratic type.
  const bool quadratic = (*type & 0xFFFF) == 6;
  // Only the quadratic type fills the Name and Units cells, from registers 7 and 8.
  if (quadratic)
    Row({V(7), V(8)});
  else
    Row({T("(N/A)"), T("(N/A)")});
  EmptyRow();
  if (quadratic) {
    Row({T("Quadratic params:"), T("A"), T("B"), T("C"), T("d")});
    Row({kBlank, T("--"), T("--"), T("--"), T("--")});
    Row({kBlank, V(175), V(176), V(177), V(178)});
  } else {
    Row({T("Densities:"), T("Water"), T("Product A"), T("Product B")});
    Row({kBlank, T(Hyphens(6)), T(Hyphens(11)), T(Hyphens(11))});
    // Register 178 is also the quadratic parameter d; here it is shown as the water density with
    // three decimals.
    Row({kBlank, V(178, "3F"), V(179, "3F"), V(180, "3F")});
  }
  EmptyRow();
  return true;
}

bool DumpSummaryLineViscosity() {
  // Only viscometers get this section; other units pass straight on.
  if (!gConnectedUnit().IsViscometer()) return true;
  const bool dynamic = IsUnit(kUnitVS31Dynamic);
  Row({T("Line dyn viscosity:")});
  Row({T("Current value:"), V(289, "2F"), V(421)});
  if (!dynamic) Row({T("Scale:"), V(400, "1F"), T("Offset:"), V(401, "3F")});
  EmptyRow();
  Row({T("Line kin viscosity:")});
  Row({T("Current value:"), V(290, "2F"), T("cSt")});
  if (!dynamic) Row({T("Scale:"), V(402, "1F")});
  EmptyRow();
  return true;
}

bool DumpSummaryReferredViscosity() {
  // Only the kUnitVS31Quellmont type writes this section.
  if (!IsUnit(kUnitVS31Quellmont)) return true;
  // Register 403 names the source of the referred viscosity; 289 is the line
  // dynamic viscosity, 0 none.
  const std::optional<double> source = Read(403);
  // A missing register 403 ends the summary before this section writes any row.
  if (!source) return false;
  Row({T("Referred viscosity:")});
  Row({T("Line visc source:"), V(403)});
  // A source of 0 stops the section after the source row, without its empty row, and the summary
  // goes on.
  if (*source == 0) return true;
  // When the source is the line dynamic viscosity, the unit comes from register 421; any other
  // source is shown in cSt.
  Row({T("Current value:"), V(291, "2F"), *source == 289 ? V(421) : T("cSt")});
  EmptyRow();
  // Curve c (1 to 4) holds T1, the viscosity at T1, T2 and the viscosity at
  // T2 in registers 401 + 4c to 404 + 4c.
  Row({T("ASTM curves:"), T("Curve 1"), T("Curve 2"), T("Curve 3"), T("Curve 4")});
  Row({kBlank, T(Hyphens(8)), T(Hyphens(8)), T(Hyphens(8)), T(Hyphens(8))});
  const char* const labels[] = {"Temp T1:", "Viscosity at T1", "Temp T2", "Viscosity at T2"};
  for (int item = 0; item < 4; ++item) {
    std::vector<Cell> row{T(labels[item])};
    // Curve 2, item 0 (Temp T1) reads register 409, and item 3 reads register 412.
    for (int c = 1; c <= 4; ++c) row.push_back(V(static_cast<int16_t>(401 + 4 * c + item), "2F"));
    Row(row);
  }
  EmptyRow();
  Row({T("Ref temperature: "), V(404, "2F")});
  EmptyRow();
  return true;
}

bool DumpSummaryIgnitionIndexes() {
  // Written only for kUnitVS31Quellmont from software version 106 on.
  if (!IsUnit(kUnitVS31Quellmont) || gConnectedUnit().SoftwareVersion() <= 105) return true;
  Row({T("Ignition indexes:")});
  Row({T("CII:"), V(292)});
  Row({T("CCAI:"), V(293)});
  EmptyRow();
  return true;
}

bool DumpSummaryTransducerFactors() {
  // Each group of transducer rows is written only when its first register is supported; the VCO
  // group also skips legacy units.
  if (Supported(20)) Row({T("PRT factor:"), V(20), kBlank, T("Crystal factor:"), V(21)});
  if (!IsUnit(kUnitLegacy) && Supported(337)) {
    Row({T("VCO freq:"), V(337), kBlank, T("VCO delay:"), V(338), kBlank, T("1Meg delay:"), V(339)});
    Row({T("Phase fix:"), V(321)});
  }
  if (IsUnit(kUnitVS31Dynamic)) Row({T("Line dens src:"), V(54)});
  EmptyRow();
  return true;
}

void DumpConfigurationSummary(const DumpProgress& progress, const SummaryLabels& labels) {
  const std::function<bool()> sections[] = {
      [&labels] { return DumpSummaryIdentity(labels); },
      DumpSummaryCoefficients,
      DumpSummaryAnalogueOutputs,
      DumpSummaryAlarms,
      DumpSummaryTemperature,
      DumpSummaryPressure,
      DumpSummaryLineDensity,
      DumpSummaryReferredDensity,
      DumpSummarySpecialFunction,
      DumpSummaryLineViscosity,
      DumpSummaryReferredViscosity,
      DumpSummaryIgnitionIndexes,
      DumpSummaryTransducerFactors,
  };
  // kLast is 12, the index of the transducer section, which the cancel test never skips.
  constexpr size_t kLast = std::size(sections) - 1;
  for (size_t i = 0; i <= kLast; ++i) {
    // Once the twelfth has run the last always follows.
    if (i > 0 && i < kLast && progress.Cancelled && progress.Cancelled()) return;
    // A false result stops the remaining sections and skips this section's progress step.
    if (!sections[i]()) return;
    if (progress.Step) progress.Step();
  }
}
