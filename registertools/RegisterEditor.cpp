/*
 * Carries out the register editor's requests against the unit through gDatabase, gTextManager and
 * gCommsManager, and reports to the window only through the Seams callbacks. Read and Write begin
 * with yellow lit; a refusal or failure lights red and shows a message, and success lights green.
 * After a successful SetValue, Write runs the follow-up for special registers and then calls Read
 * for the read-back, whose own lamps and pause run inside it. The search treats the list as 512
 * wrapping positions whatever the list's length.
 */
#include "registertools/RegisterEditor.h"

#include <QVariant>

#include "base/BoardResetWait.h"
#include "base/Codes.h"
#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/WaitSeconds.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "registertools/RegisterFollowUps.h"
#include "windows/OperationStop.h"

namespace RegisterEditor {

namespace {

// Search walks this many positions however long the list is; positions past its end never match.
constexpr int kListPositions = 512;
constexpr int kSearchPrefix = 8;
// Each request pauses before touching the device; a write pauses again in its read-back.
constexpr float kRequestPauseSeconds = 0.5F;

void Lamp(const Seams& seams, int lamp, bool lit) {
  // An empty callback is skipped, so Seams may leave any of its members unset.
  if (seams.setLamp) seams.setLamp(lamp, lit);
}

// Every request starts with yellow lit and red and green out.
void StartRequest(const Seams& seams) {
  Lamp(seams, kRedLamp, false);
  Lamp(seams, kYellowLamp, true);
  Lamp(seams, kGreenLamp, false);
}

// Red lit, yellow out, then the message: the request ends.
void Refuse(const Seams& seams, const QString& text, int icon, const QString& title) {
  Lamp(seams, kRedLamp, true);
  Lamp(seams, kYellowLamp, false);
  Dialogs::MsgBox(text, icon, title);
}

// The first line of a formatted value; the CR that ends a line of several
// stays out of the box.
QString TakeLine(QString& text) {
  // The taken line is removed from text, so repeated calls walk through the lines until text is
  // empty.
  QString line = CTextManager::NextLineFrom(text);
  if (line.endsWith(u'\r')) line.chop(1);
  return line;
}

void AddRegisterOptions(QStringList& entries, int16_t reg, const QString& strFormat) {
  CDatabase& db = gDatabase();
  // One formatted entry for each applicable option, in the order given; strFormat is empty for
  // options and "TO" for bit masks.
  for (int16_t position : db.ListApplicableOptionIndexes(reg))
    entries << gTextManager().FormatValue(reg, QVariant::fromValue<int32_t>(db.OptionValueFromIndex(reg, position)),
                                          strFormat);
}

void WaitForBoardReset(const Seams& seams) {
  HourglassGuard hourglass;
  // The start time is taken before the notice, so the time the notice stays open counts toward the
  // reset wait.
  const double start = Clock::Timer();
  if (seams.boardResetting) seams.boardResetting(true);
  if (seams.showNotice)
    seams.showNotice(QStringLiteral("Please wait 10 seconds while the board resets..."), QStringLiteral("Board Reset"));
  // The window refuses requests only while the notice is up; the hourglass stays on until the wait
  // ends.
  if (seams.boardResetting) seams.boardResetting(false);
  WaitOutBoardReset(start, MidnightRule::Restart);
}

void FollowWrite(int16_t reg, const QVariant& value, const Seams& seams) {
  switch (reg) {
    case kByteOrderRegister:
    case kRegisterSizeRegister:
      // In simulation mode there is no device to query, so nothing is re-established.
      if (!gDatabase().IsSimulationMode()) gCommsManager().EstablishDeviceByteOrderAndRegSize();
      break;
    case kSoftwareTypeRegister: WaitForBoardReset(seams); break;
    case kSlaveAddressRegister: FollowSlaveAddress(SlaveAddressOfValue(value)); break;
    case kSerialNumberRegister: FollowSerialNumber(value); break;
    default: break;
  }
}

bool Contains(const QStringList& entries, int position, const QString& part) {
  // Positions outside the list are refused here; the match is case-sensitive.
  return position >= 0 && position < entries.size() && entries[position].contains(part, Qt::CaseSensitive);
}

// This stays in [0, count) for negative values: Wrap(-1, 512) = (-1 + 512) % 512 = 511.
int Wrap(int value, int count) { return ((value % count) + count) % count; }

}  // namespace

QStringList RegisterListEntries() {
  QStringList entries;
  CDatabase& db = gDatabase();
  for (int16_t reg = 0; reg < CDatabase::kRegisterCount; ++reg)
    if (db.IsSupportedRegister(reg)) entries << QString::number(reg) + QStringLiteral(" - ") + db.GetRegisterDescription(reg);
  return entries;
}

std::optional<int16_t> RegisterOfText(const QString& registerText) {
  // Leading zeros are stripped down to one digit ("0007" becomes "7", "000" becomes "0"). More
  // than 3 digits left means no register, and toInt never sees such a text.
  if (!CTextManager::IsInteger(registerText)) return std::nullopt;
  // Digits of any length: a long number is simply no register.
  QStringView digits(registerText);
  while (digits.size() > 1 && digits.front() == u'0') digits = digits.mid(1);
  if (digits.size() > 3) return std::nullopt;
  const int number = digits.toInt();
  if (number >= CDatabase::kRegisterCount || !gDatabase().IsSupportedRegister(static_cast<int16_t>(number)))
    return std::nullopt;
  return static_cast<int16_t>(number);
}

std::optional<QString> DataTypeText(const QString& registerText) {
  const std::optional<int16_t> reg = RegisterOfText(registerText);
  if (!reg) return std::nullopt;
  QString text;
  switch (gDatabase().GetDisplayType(*reg)) {
    case kDisplayFloat: text = QStringLiteral("Floating-point"); break;
    case kDisplayDecimal: text = QStringLiteral("Long integer"); break;
    case kDisplayHex: text = QStringLiteral("Long integer (hexadecimal)"); break;
    case kDisplayText:
    case kDisplayPacked: text = QStringLiteral("String"); break;
    case kDisplayDate:
    case kDisplayDateBytes: text = QStringLiteral("Date"); break;
    case kDisplayOption: text = QStringLiteral("Option"); break;
    case kDisplayBits: text = QStringLiteral("Bit mask (option combo)"); break;
    default: text = QStringLiteral("???"); break;
  }
  if (gDatabase().IsReadOnlyRegister(*reg)) text += QStringLiteral(" [read-only]");
  return text;
}

std::optional<ValueBox> Read(const QString& registerText, const Seams& seams) {
  StartRequest(seams);
  const std::optional<int16_t> reg = RegisterOfText(registerText);
  if (!reg) {
    Refuse(seams, QStringLiteral("You must supply a valid register number to read."), Msg::Exclamation,
           QStringLiteral("Data Error"));
    return std::nullopt;
  }
  WaitSeconds(kRequestPauseSeconds);
  // The unit's own value, never the register pool's copy: a read is also
  // the read-back of a write. One the user asked for waits for a free shape
  // while a reply owed holds them all, rather than fail unasked.
  const CCommsManager::WaitingReads waits(gCommsManager());
  const QVariant value = gDatabase().GetValue(*reg, true);
  // A null value means the read failed or was stopped.
  if (value.isNull()) {
    // Stopped by the user (OK, or the window closed): nothing to tell.
    if (OperationStop::Requested()) return std::nullopt;
    Refuse(seams, QStringLiteral("Unable to read register."), Msg::Critical, QStringLiteral("Comms Error"));
    return std::nullopt;
  }
  QString formatted = gTextManager().FormatValue(*reg, value, QString());
  ValueBox box;
  // The first line always goes in the text. For bit masks the remaining lines become entries ahead
  // of the options; for options the entries are the option list.
  box.text = TakeLine(formatted);
  switch (gDatabase().GetDisplayType(*reg)) {
    case kDisplayOption: AddRegisterOptions(box.entries, *reg, QString()); break;
    case kDisplayBits:
      while (!formatted.isEmpty()) box.entries << TakeLine(formatted);
      AddRegisterOptions(box.entries, *reg, QStringLiteral("TO"));
      break;
    default: break;
  }
  // Red was put out by StartRequest, so only green stays lit.
  Lamp(seams, kGreenLamp, true);
  Lamp(seams, kYellowLamp, false);
  return box;
}

std::optional<ValueBox> Write(const QString& registerText, const QString& valueText, const Seams& seams) {
  StartRequest(seams);
  const std::optional<int16_t> reg = RegisterOfText(registerText);
  if (!reg) {
    Refuse(seams, QStringLiteral("You must supply a valid register number to write."), Msg::Exclamation,
           QStringLiteral("Data Error"));
    return std::nullopt;
  }
  // A read-only register is refused before any format check.
  if (gDatabase().IsReadOnlyRegister(*reg)) {
    Refuse(seams, QStringLiteral("That register is read-only."), Msg::Information, QStringLiteral("Information"));
    return std::nullopt;
  }
  // A local number outside single range gets the range message rather than the format message;
  // non-numeric text falls through to the format check.
  if (gDatabase().GetDisplayType(*reg) == kDisplayFloat && IsLocalNumeric(valueText)) {
    const std::optional<double> number = LocalNumberValue(valueText);
    if (!number || !FitsSingleRange(*number)) {
      Refuse(seams, OutOfRangeMessage(QStringLiteral("Value")), Msg::Exclamation, QStringLiteral("Format Error"));
      return std::nullopt;
    }
  }
  if (!gTextManager().IsValidDataFormat(*reg, valueText)) {
    Refuse(seams, QStringLiteral("Value is not of a compatible format for this register. Check data type shown."),
           Msg::Exclamation, QStringLiteral("Format Error"));
    return std::nullopt;
  }
  WaitSeconds(kRequestPauseSeconds);
  const QVariant value = gTextManager().InterpretValue(*reg, valueText);
  if (!gDatabase().SetValue(*reg, value)) {
    if (OperationStop::Requested()) return std::nullopt;
    Refuse(seams, QStringLiteral("Unable to write register."), Msg::Critical, QStringLiteral("Comms Error"));
    return std::nullopt;
  }
  // The follow-up (byte order, board reset, address or serial number) runs before the read-back.
  FollowWrite(*reg, value, seams);
  // If the read-back returns nullopt, so does Write, and the box is left unchanged.
  std::optional<ValueBox> box = Read(registerText, seams);
  // Green whatever the read-back showed: the write itself succeeded.
  Lamp(seams, kGreenLamp, true);
  Lamp(seams, kYellowLamp, false);
  return box;
}

int Search(const QStringList& entries, const QString& searchText, int start, bool forward) {
  const int step = forward ? 1 : -1;
  // The longest prefix is tried first over all positions: "Pressure" is tried whole, then
  // "Pressur", and so on down to "P". An empty text matches the first position within the list.
  for (int n = kSearchPrefix; n >= 1; --n) {
    const QString part = searchText.left(n);
    for (int i = 0; i < kListPositions; ++i) {
      // The start position itself is checked first.
      const int position = Wrap(start + step * i, kListPositions);
      if (Contains(entries, position, part)) return position;
    }
  }
  return -1;
}

int SearchTyped(const QStringList& entries, const QString& searchText, int highlighted) {
  // With no highlight the search starts at 511; on a shorter list that position never matches, so
  // the first match found is from 0 onwards.
  const int found = Search(entries, searchText, highlighted < 0 ? kListPositions - 1 : highlighted);
  return found >= 0 ? found : highlighted;
}

int SearchNext(const QStringList& entries, const QString& searchText, int highlighted, bool forward) {
  // The search starts one past the highlight, so after wrapping the highlighted entry is checked
  // last.
  const int found = Search(entries, searchText, highlighted + (forward ? 1 : -1), forward);
  return found >= 0 ? found : highlighted;
}

int MoveHighlight(int highlighted, int count, int step) {
  if (count <= 0) return -1;
  // From -1 with step 1 this gives 0; from 0 with step -1 it gives count - 1; from count - 3 with
  // step 8 it gives 5.
  return Wrap(highlighted + step, count);
}

QString RegisterOfEntry(const QString& entryText) {
  QString rest = entryText.trimmed();
  const QString word = CTextManager::NextWordFrom(rest);
  // For "5 - description" this gives "5".
  if (IsLocalNumeric(word) && Auxlib::IntlVal(word) >= 0) return word;
  return QString();
}

int EntryOfRegister(const QStringList& entries, const QString& registerText) {
  const std::optional<int16_t> reg = RegisterOfText(registerText);
  if (!reg) return -1;
  // The box's text is reduced to its number first, so "007" finds the entry that starts with "7".
  const QString number = QString::number(*reg);
  for (int i = 0; i < entries.size(); ++i)
    if (RegisterOfEntry(entries[i]) == number) return i;
  return -1;
}

}  // namespace RegisterEditor
