/*
 * Runs the working copies window: which pages and rows the connected unit gets, one read of each
 * factor copy into a cache, and transfers of one page's factors between working and
 * write-protected copies. Each row of kRows names its two registers in tag strings, and
 * RegisterFromTag turns them into numbers. HeldCopies keeps what Read and NotRead found, keyed by
 * register. Transfer writes only from that cache and never reads a factor again; its only read is
 * status register 256 before a reverse restore. It keeps the view's labels and the cache in step
 * with every write that succeeds.
 */
#include "calibration/WorkingCopies.h"

#include <QCoreApplication>
#include <QStringList>

#include "base/Codes.h"
#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "calibration/UnitRegisters.h"
#include "device/ConnectedUnit.h"
#include "platform/Dialogs.h"
#include "windows/LivePacing.h"
#include "windows/WindowServices.h"

namespace WorkingCopies {

namespace {

// ProtectionOff reads this register before a reverse restore is allowed to go on.
constexpr int16_t kStatusRegister = 256;
// Set while the write protection of the first bank (and, on a Veltrix unit,
// of every bank) is off.
constexpr uint32_t kFirstBankOpen = 1u << 24;
// Set while the write protection of a legacy unit's second bank is off.
constexpr uint32_t kSecondBankOpen = 1u << 25;
// The register that applies only to a unit with a second analogue output.
constexpr int16_t kSecondOutputRegister = 11;
// The one format code FormatNumberByCode uses for the text of every factor copy.
constexpr int16_t kFactorFormatCode = 6;

const QString kWarningTitle = QStringLiteral("WARNING!");
const QString kErrorTitle = QStringLiteral("General Error");

// Transfer walks this table in order and skips the other groups, so within a group the rows are
// its write order. A change of `range` ends the underlines of the range before, so within a group
// range 0 rows must all come before range 1 rows. A trailing "*" on a tag is ignored when it is
// parsed, so "133*" names register 133.
const std::vector<FactorRow> kRows = {
    {Group::K, 0, "K0: ", "LblK0Legend", "LblK0", "128", "LblK0WP", "192"},
    {Group::K, 0, "K1: ", "LblK1Legend", "LblK1", "129", "LblK1WP", "193"},
    {Group::K, 0, "K2: ", "LblK2Legend", "LblK2", "130", "LblK2WP", "194"},
    {Group::K, 0, "K18: ", "LblK18Legend", "LblK18", "131", "LblK18WP", "195"},
    {Group::K, 0, "K19: ", "LblK19Legend", "LblK19", "132", "LblK19WP", "196"},
    {Group::K, 0, "K20A: ", "LblK20ALegend", "LblK20A", "133*", "LblK20A_WP", "197*"},
    {Group::K, 0, "K20B: ", "LblK20BLegend", "LblK20B", "134*", "LblK20B_WP", "198*"},
    {Group::K, 0, "K21A: ", "LblK21ALegend", "LblK21A", "135*", "LblK21A_WP", "199*"},
    {Group::K, 0, "K21B: ", "LblK21BLegend", "LblK21B", "136*", "LblK21B_WP", "200*"},
    {Group::V, 0, "V0: ", "LblV0Legend", "LblV0", "422", "LblV0WP", "322"},
    {Group::V, 0, "V1: ", "LblV1Legend", "LblV1", "423", "LblV1WP", "323"},
    {Group::V, 0, "V2: ", "LblV2Legend", "LblV2", "424", "LblV2WP", "324"},
    {Group::V, 1, "V0: ", "LblV0Legend", "LblV0", "426", "LblV0WP", "326"},
    {Group::V, 1, "V1: ", "LblV1Legend", "LblV1", "427", "LblV1WP", "327"},
    {Group::V, 1, "V2: ", "LblV2Legend", "LblV2", "428", "LblV2WP", "328"},
    {Group::Board, 0, "PRT cal. factor: ", "LblPRTLegend", "LblPRT", "20", "LblPRT_WP", "64"},
    {Group::Board, 0, "Crystal cal. factor: ", "LblXtalLegend", "LblXtal", "21", "LblXtalWP", "65"},
    {Group::Board, 0, "Analogue 1 offset: ", "LblAna1OffsetLegend", "LblAna1Offset", "14", "LblAna1OffsetWP", "66"},
    {Group::Board, 0, "Analogue 1 range: ", "LblAna1RangeLegend", "LblAna1Range", "15", "LblAna1RangeWP", "67"},
    {Group::Board, 0, "Analogue 2 offset: ", "LblAna2OffsetLegend", "LblAna2Offset", "16*", "LblAna2OffsetWP", "68*"},
    {Group::Board, 0, "Analogue 2 range: ", "LblAna2RangeLegend", "LblAna2Range", "17*", "LblAna2RangeWP", "69*"},
    {Group::Board, 0, "Analogue 3 offset: ", "LblAna3OffsetLegend", "LblAna3Offset", "18*", "LblAna3OffsetWP", "70*"},
    {Group::Board, 0, "Analogue 3 range: ", "LblAna3RangeLegend", "LblAna3Range", "19*", "LblAna3RangeWP", "71*"},
    {Group::KV, 0, "kV4: ", "lblkV4Legend", "lblkV4", "437", "lblkV4WP", "340"},
    {Group::KV, 0, "kV5: ", "lblkV5Legend", "lblkV5", "438", "lblkV5WP", "341"},
    {Group::KV, 0, "kV6: ", "lblkV6Legend", "lblkV6", "439", "lblkV6WP", "342"},
    {Group::KV, 1, "kV4: ", "lblkV4Legend", "lblkV4", "441", "lblkV4WP", "344"},
    {Group::KV, 1, "kV5: ", "lblkV5Legend", "lblkV5", "442", "lblkV5WP", "345"},
    {Group::KV, 1, "kV6: ", "lblkV6Legend", "lblkV6", "443", "lblkV6WP", "346"},
};

// Only these pages add " (Range n)" to factor names, and only their underlines are cleared as soon
// as the page's loop ends.
bool HasRanges(Group group) { return group == Group::V || group == Group::KV; }

// The bit of register 256 that must be set for a reverse restore of the group.
uint32_t ProtectionOffBit(Group group) {
  // For example, a legacy unit's K page needs bit 25 and its V page needs bit 24; a Veltrix unit
  // needs bit 24 for every page.
  return group == Group::K && !gConnectedUnit().IsVeltrix() ? kSecondBankOpen : kFirstBankOpen;
}

// Group::KV, like any value not matched in the switch, falls through to the kV text.
QString RefusalText(Group group) {
  switch (group) {
    case Group::K:
      return QStringLiteral("Write protection is active. KFactors cannot be transferred in that direction.");
    case Group::V:
      return QStringLiteral("Write protection is active. VFactors cannot be transferred in that direction.");
    case Group::Board:
      return QStringLiteral("Write protection is active. Board factors cannot be transferred in that direction.");
    case Group::KV:
      break;
  }
  return QStringLiteral("Write protection is active. kV Factors cannot be transferred in that direction.");
}

// Restore asks about replacing the working copies; ReverseRestore asks about replacing the
// protected copies.
QString ConfirmationText(Direction direction) {
  const QString start = direction == Direction::Restore
                            ? QStringLiteral("Restoring the protected copies will REPLACE the working ")
                            : QStringLiteral("Transferring the working copies will REPLACE the protected ");
  return start + QStringLiteral("copies and their original value will be lost.") + QStringLiteral(" Proceed?");
}

// Whether the status word allows the reverse restore of the group. An
// unreadable status leaves the protection unknown: no.
bool ProtectionOff(Group group) {
  const QVariant status = Calibration::Unit().GetValue(kStatusRegister);
  if (!status.isValid() || status.isNull()) return false;
  bool ok = false;
  const qlonglong word = status.toLongLong(&ok);
  // The word is cut to its low 32 bits before the mask is applied; a value that does not convert
  // to a number counts as protection on.
  return ok && (static_cast<uint32_t>(word) & ProtectionOffBit(group)) != 0;
}

// False for a null pointer, which is a register with no entry, and for an entry whose read failed.
bool Known(const HeldCopies::Copy* copy) { return copy && copy->value.isValid() && !copy->value.isNull(); }

// The factors a transfer left alone, for the message after the page.
struct Leftovers {
  QStringList unknown;
  QStringList failed;

  // Shows one message box with a paragraph for each list that is not empty; when both lists are
  // empty nothing is shown.
  void Report() const {
    QStringList parts;
    if (!unknown.isEmpty())
      parts << QStringLiteral("These factors were not transferred because the unit gave no value for them: ") +
                   unknown.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!failed.isEmpty())
      parts << QStringLiteral("These factors could not be written to the unit and keep their previous value: ") +
                   failed.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!parts.isEmpty()) Dialogs::MsgBox(parts.join(QLatin1Char('\n')), Msg::Exclamation, kErrorTitle);
  }
};

// Turns the transfer buttons off for its lifetime.
class TransfersOff {
 public:
  // The destructor turns the buttons back on at any exit from the scope. Copying is deleted so
  // that they are turned on only once.
  explicit TransfersOff(TransferView& view) : view_(view) { view_.EnableTransfers(false); }
  ~TransfersOff() { view_.EnableTransfers(true); }
  TransfersOff(const TransfersOff&) = delete;
  TransfersOff& operator=(const TransfersOff&) = delete;

 private:
  TransferView& view_;
};

}  // namespace

const std::vector<FactorRow>& Rows() { return kRows; }

// "K20A: " becomes "K20A". The row "V1: " with range 1 becomes "V1 (Range 2)".
QString FactorName(const FactorRow& row) {
  QString name = QString::fromLatin1(row.legend).trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  if (HasRanges(row.group)) name += QStringLiteral(" (Range %1)").arg(row.range + 1);
  return name;
}

// Reads ASCII digits only and stops once the value passes 0x7FFF. For "136*" it gives 136 and
// stops at "*". "*" gives -1, and so does "40000", because 40000 > 32767. The value never goes
// past 327679, so the int cannot overflow.
int16_t RegisterFromTag(const QString& tag) {
  int value = 0;
  qsizetype i = 0;
  while (i < tag.size() && tag[i].isDigit() && tag[i].unicode() < 128 && value <= 0x7FFF) {
    value = value * 10 + tag[i].digitValue();
    ++i;
  }
  if (i == 0 || value > 0x7FFF) return -1;
  return static_cast<int16_t>(value);
}

// The kV page needs a Veltrix unit of none of the four excluded types. Only then is kvRange2 set,
// and it is false just for kUnitTR21MediumQ.
Layout DecideLayout() {
  Layout layout;
  const ConnectedUnit& unit = gConnectedUnit();
  const int32_t type = unit.UnitType();
  const bool kvCondition = unit.IsVeltrix() && type != kUnitLegacy && type != kUnitTR21Standard &&
                           type != kUnitVS31Dynamic && type != kUnitFQ11;
  layout.vPage = unit.IsViscometer();
  layout.kvPage = kvCondition;
  if (kvCondition) layout.kvRange2 = type != kUnitTR21MediumQ;
  layout.legacyLegends = !unit.IsVeltrix();
  layout.analogue2Rows = Calibration::Unit().IsSupportedRegister(kSecondOutputRegister);
  layout.analogue3Rows = !unit.IsVeltrix();
  layout.reverseButtons = GetEngineerStatus();
  return layout;
}

// A tag that does not parse, or a register the unit lacks, loses any old entry, so it counts as
// not applicable. A supported register always gets an entry, even when GetValue fails; the failure
// shows as a null value in Find, Known and UnreadCopiesText.
QString HeldCopies::Read(const QString& tag) {
  const int16_t reg = RegisterFromTag(tag);
  UnitRegisters& unit = Calibration::Unit();
  if (reg < 0 || !unit.IsSupportedRegister(reg)) {
    copies_.erase(reg);
    return {};
  }
  Copy copy;
  copy.value = unit.GetValue(reg);
  copy.text = FormatNumberByCode(copy.value, kFactorFormatCode);
  copies_[reg] = copy;
  return copy.text;
}

void HeldCopies::NotRead(const QString& tag) {
  const int16_t reg = RegisterFromTag(tag);
  // The empty Copy has a null value, so the copy is listed by UnreadCopiesText and is never
  // written by Transfer.
  if (reg >= 0 && Calibration::Unit().IsSupportedRegister(reg)) copies_[reg] = Copy{};
}

// A register with no entry (not applicable) is left out. Only entries whose value is null or
// invalid are listed, for example "V1 (Range 2) (working)".
QString UnreadCopiesText(const HeldCopies& copies) {
  QStringList unread;
  for (const FactorRow& row : Rows()) {
    const struct {
      const char* tag;
      const char* copy;
    } sides[] = {{row.workingTag, "working"}, {row.protectedTag, "write-protected"}};
    for (const auto& side : sides) {
      const HeldCopies::Copy* held = copies.Find(RegisterFromTag(QString::fromLatin1(side.tag)));
      if (held && (held->value.isNull() || !held->value.isValid()))
        unread << FactorName(row) + QStringLiteral(" (") + QLatin1String(side.copy) + QStringLiteral(")");
    }
  }
  if (unread.isEmpty()) return {};
  return QStringLiteral("These factors could not be read and are shown empty: ") + unread.join(QStringLiteral(", ")) +
         QStringLiteral(".");
}

// The pointer points into the std::map node, so Put on another register does not invalidate it.
const HeldCopies::Copy* HeldCopies::Find(int16_t reg) const {
  const auto found = copies_.find(reg);
  return found == copies_.end() ? nullptr : &found->second;
}

Outcome Transfer(Group group, Direction direction, HeldCopies& copies, TransferView& view) {
  // Only a reverse restore checks protection, and it does so before anything is asked. A restore
  // is never refused.
  if (direction == Direction::ReverseRestore && !ProtectionOff(group)) {
    Dialogs::MsgBox(RefusalText(group), Msg::OKOnly | Msg::Exclamation, kErrorTitle);
    return Outcome::Refused;
  }
  // Only Cancel stops the transfer; any other answer goes on.
  if (Dialogs::MsgBox(ConfirmationText(direction), Msg::OKCancel | Msg::Exclamation | Msg::DefaultButton1,
                      kWarningTitle) == Msg::Cancel)
    return Outcome::Cancelled;

  // Declared outside the inner scope, so the report comes after the guards have turned the buttons
  // back on and ended the hourglass.
  Leftovers leftovers;
  {
    const TransfersOff off(view);
    const HourglassGuard hourglass;
    UnitRegisters& unit = Calibration::Unit();
    std::vector<int16_t> underlined;
    auto removeUnderlines = [&] {
      for (int16_t reg : underlined) view.Underline(reg, false);
      underlined.clear();
    };
    int range = 0;
    for (const FactorRow& row : kRows) {
      if (row.group != group) continue;
      // When a V or kV page's range 1 rows begin, the underlines of range 0 are removed. K and
      // board rows are all range 0, so their underlines stay until the end.
      if (row.range != range) {
        removeUnderlines();
        range = row.range;
      }
      const bool restore = direction == Direction::Restore;
      // A restore copies protected to working; a reverse restore copies working to protected.
      const int16_t source = RegisterFromTag(QString::fromLatin1(restore ? row.protectedTag : row.workingTag));
      const int16_t destination = RegisterFromTag(QString::fromLatin1(restore ? row.workingTag : row.protectedTag));
      const HeldCopies::Copy* from = copies.Find(source);
      // For example, analogue 2 offset on a unit without register 16 has no held copy and no
      // destination, so it is skipped without any report.
      if (!Known(from)) {
        // Nothing to write; only a destination the unit has is worth a word.
        if (unit.IsSupportedRegister(destination)) leftovers.unknown << FactorName(row);
        continue;
      }
      const HeldCopies::Copy copy = *from;
      // When the write fails, the held copy and the label of the destination keep their previous
      // value.
      if (!unit.SetValue(destination, copy.value)) {
        leftovers.failed << FactorName(row);
        continue;
      }
      // The cache is updated so that a later transfer in the other direction uses the value just
      // written.
      copies.Put(destination, copy);
      view.ShowCopy(destination, copy.text);
      view.Underline(destination, true);
      underlined.push_back(destination);
      // Repaints each label as it is written. The transfer buttons are off, so no second transfer
      // can start meanwhile.
      QCoreApplication::processEvents();
    }
    if (HasRanges(group)) {
      removeUnderlines();
    } else {
      // The K and board underlines stay until the clock's whole second differs from the one at the
      // end of the loop.
      WaitForWholeSecondOtherThan(WholeSecondNow());
      removeUnderlines();
    }
  }
  leftovers.Report();
  return Outcome::Done;
}

}  // namespace WorkingCopies
