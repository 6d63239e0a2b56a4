/*
 * Loads a dump file's raw register lines into the connected unit in two phases. A Load object
 * first reads the write-protection bits, then runs every line through CheckLine, which refuses,
 * converts or keeps its value in pending_ (one slot per register) while RegisterLoadReport gathers
 * each refusal. After one optional question the pending values are written in three passes: the
 * first-pass registers, then the rest in ascending order with protected ones skipped and
 * follow-ups for address, serial number, byte order and register size, then register 49 with the
 * board-reset wait. Every path ends in Complete, AbortEnd or directly in CommonEnd.
 */
#include "registertools/RegisterLoad.h"

#include <QVariant>
#include <algorithm>
#include <array>

#include "base/BoardResetWait.h"
#include "base/Codes.h"
#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/WaitSeconds.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/StartupTables.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "registertools/DumpDriver.h"
#include "registertools/DumpFileReader.h"
#include "registertools/LoadValueCheck.h"
#include "registertools/RegisterFollowUps.h"
#include "registertools/RegisterLoadReport.h"
#include "windows/DeviceLost.h"
#include "windows/FrmError.h"

namespace {

constexpr int16_t kStatusRegister = 256;
// Bits of the status register that are set while a bank may be written; a clear bit protects the
// bank.
constexpr int32_t kBank0WritableBit = 0x1000000;
constexpr int32_t kBank1WritableBit = 0x2000000;
// Written before all others, in this order; each is then cleared so the ascending pass does not
// write it again.
constexpr std::array<int16_t, 6> kFirstPass{3, 4, 5, 8, 26, 421};
constexpr float kIgnoredPauseSeconds = 0.2F;
// A line or value quoted in the load's messages is cut to this length.
constexpr int kQuotedLength = 40;

QString Quoted(const QString& text) {
  // E.g. a 50-character text keeps its first 37 characters plus "...", 40 in all, inside the
  // quotes.
  return QStringLiteral("\"") + (text.size() > kQuotedLength ? text.left(kQuotedLength - 3) + QStringLiteral("...") : text) +
         QStringLiteral("\"");
}

// The decimal symbol of the other regional numbering system.
bool IsOtherDecimalSymbol(QChar c) { return (c == u',' || c == u'.') && c != GetDecimalSymbol(); }

// The part of a number after its decimal symbol that truncation may drop.
bool IsFractionDigits(const QString& text) {
  // An empty fraction passes, so "12," truncates to "12".
  return std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

enum class LineOutcome { Next, Abort };

// One load from one file: LoadRegisterDump builds it, runs it once and destroys it, so its state
// lasts for exactly one load.
class Load {
 public:
  Load(RegisterLoadWindow& window, const BoardResetNotice& showNotice) : window_(window), showNotice_(showNotice) {}
  void Run(const QString& strFilespec);

 private:
  void ReadProtection();
  bool IsProtected(int16_t reg) const;
  LineOutcome CheckLine(const DumpRegisterLine& line);
  bool SetValue(int16_t reg);
  void Write(int16_t reg);
  void FollowUp(int16_t reg, bool written);
  void WriteSoftwareType();
  void Complete();
  void AbortEnd();
  void CommonEnd();
  // The serial device failed during the load: its own notice names that
  // and stops the load, which then adds no message of its own.
  bool DeviceLost() const { return deviceWasThere_ && gCommsManager().DeviceGone(); }

  RegisterLoadWindow& window_;
  // Abort stops the load from its first line to its end; the caller's value
  // comes back when the load is over.
  FlagGuard abortable_{gAbortableOperation, gAbortableOperation};
  bool deviceWasThere_ = true;
  const BoardResetNotice& showNotice_;
  // A null slot means nothing to write for that register. CheckLine fills the slots, the write
  // passes read them and the first pass empties its own.
  std::array<QVariant, CDatabase::kRegisterCount> pending_{};
  bool bank0Protected_ = false;
  bool bank1Protected_ = false;
  // The decimal-symbol question is asked at most once per load, and its answer is kept for every
  // later line.
  bool decimalAsked_ = false;
  bool decimalConvert_ = false;
  RegisterLoadReport report_;
};

void Load::ReadProtection() {
  const QVariant status = gDatabase().GetValue(kStatusRegister);
  // With no status value, both banks stay unprotected.
  if (status.isNull()) return;
  const int32_t bits = static_cast<int32_t>(status.toLongLong());
  bank0Protected_ = (bits & kBank0WritableBit) == 0;
  // Bank 1 is never protected on a Veltrix unit.
  bank1Protected_ = !gConnectedUnit().IsVeltrix() && (bits & kBank1WritableBit) == 0;
}

bool Load::IsProtected(int16_t reg) const {
  // On a Veltrix unit, protection is decided per register from the register table, under the bank
  // 0 bit only. Otherwise it goes by range: 64 to 127 under bank 0 and 192 to 255 under bank 1.
  if (gConnectedUnit().IsVeltrix())
    return bank0Protected_ && gRegisterProtection[static_cast<size_t>(reg)] == QLatin1String("P");
  return (reg >= 64 && reg <= 127 && bank0Protected_) || (reg >= 192 && reg <= 255 && bank1Protected_);
}

LineOutcome Load::CheckLine(const DumpRegisterLine& line) {
  using Status = DumpRegisterLine::Status;
  // A line that is not loaded is noted for the one question before the
  // first write and the message at the end, never a box of its own.
  if (line.status == Status::NoNumber) {
    report_.Refuse(line.lineNumber, -1,
                   Quoted(line.text) + QStringLiteral(" is not of the form Reg. No. - Optional Description = Value"));
    return LineOutcome::Next;
  }
  if (line.status == Status::OutOfRange) {
    report_.Refuse(line.lineNumber, -1, QStringLiteral("the register number is above 511"));
    return LineOutcome::Next;
  }
  CDatabase& db = gDatabase();
  // An unsupported register is skipped without a note, even when its line has no value or a read
  // exception.
  if (!db.IsSupportedRegister(line.reg)) return LineOutcome::Next;
  if (line.status == Status::NoEquals) {
    report_.Refuse(line.lineNumber, line.reg, QStringLiteral("no \"=\" and value"));
    return LineOutcome::Next;
  }
  if (line.status == Status::ReadException) {
    report_.ReadException(line.reg);
    return LineOutcome::Next;
  }

  // A copy, so that messages quote the text as it stood in the file.
  QString valueText = line.valueText;
  QChar unexpected;
  bool truncated = false;
  // Only the other decimal symbol is a question of notation; any other
  // character makes the text no number at all.
  if (db.GetDisplayType(line.reg) == kDisplayFloat && !CTextManager::IsExpectedDecimalSymbol(valueText, unexpected) &&
      IsOtherDecimalSymbol(unexpected)) {
    if (!decimalAsked_) {
      decimalAsked_ = true;
      const int answer = Dialogs::MsgBox(
          QStringLiteral("A value to be loaded (") + valueText +
              QStringLiteral(") appears to be from a system with a different regional numbering system - convert "
                             "values to your own regional numbering system? If you say No, such numbers will be "
                             "TRUNCATED.\r\n\r\n(Note that nothing has been written to the unit yet, so your "
                             "configuration has not been changed at this point.)"),
          Msg::YesNoCancel | Msg::Question, QStringLiteral("Number Format Query"));
      // Cancel aborts the whole load; nothing has been written yet.
      if (answer == Msg::Cancel) return LineOutcome::Abort;
      decimalConvert_ = answer == Msg::Yes;
    }
    if (decimalConvert_) {
      valueText = CTextManager::ConvertNumberingSystem(valueText, unexpected);
    } else {
      // Truncation drops a fraction and nothing else: an exponent, or an
      // infinity or NaN spelt after the symbol, would change the number's size.
      const qsizetype symbol = valueText.indexOf(unexpected);
      // E.g. "12,75" becomes "12", while "1,5e3" is refused.
      if (!IsFractionDigits(valueText.mid(symbol + 1))) {
        report_.Refuse(line.lineNumber, line.reg,
                       Quoted(line.valueText) + QStringLiteral(" holds more than a fraction after \"") + unexpected +
                           QStringLiteral("\", so it cannot be truncated"));
        return LineOutcome::Next;
      }
      valueText = valueText.left(symbol);
      truncated = true;
    }
  }

  const std::optional<QString> refusal = ValueTextRefusal(line.reg, valueText);
  // A text for which ValueTextRefusal names a reason is not interpreted. Either way, a null value
  // refuses the line, with that reason or a general one.
  const QVariant value = refusal ? QVariant() : gTextManager().InterpretValue(line.reg, valueText);
  if (value.isNull()) {
    report_.Refuse(line.lineNumber, line.reg,
                   Quoted(line.valueText) + QStringLiteral(" is not ") +
                       refusal.value_or(QStringLiteral("a value of this register")));
    return LineOutcome::Next;
  }
  if (truncated) report_.Truncated(line.lineNumber, line.reg, Quoted(line.valueText), valueText);
  // A later line for the same register replaces the earlier value and is counted as a duplicate.
  if (!pending_[line.reg].isNull()) report_.Duplicate(line.reg);
  pending_[line.reg] = value;
  return LineOutcome::Next;
}

// A write the unit did not take is named at the end; one the database
// refuses by rule (a read-only or inapplicable register) is not.
bool Load::SetValue(int16_t reg) {
  CDatabase& db = gDatabase();
  const bool written = db.SetValue(reg, pending_[reg]);
  if (!written && db.IsSupportedRegister(reg) && !db.IsReadOnlyRegister(reg)) report_.WriteFailed(reg);
  return written;
}

void Load::Write(int16_t reg) {
  window_.SetWritingText(QStringLiteral("Writing register ") + QString::number(reg));
  FollowUp(reg, SetValue(reg));
}

void Load::FollowUp(int16_t reg, bool written) {
  switch (reg) {
    case kSlaveAddressRegister:
      // The address is followed only when the unit took it, and the pending value is replaced by
      // the 8-bit address used. E.g. a written 258 is stored back and followed as 2.
      if (written) {
        const uint8_t address = SlaveAddressOfValue(pending_[reg]);
        pending_[reg] = QVariant::fromValue<int32_t>(address);
        FollowSlaveAddress(address);
      }
      break;
    // The serial number, the byte order and the register size are followed whether or not the
    // write succeeded.
    case kSerialNumberRegister: FollowSerialNumber(pending_[reg]); break;
    case kByteOrderRegister:
    case kRegisterSizeRegister: gCommsManager().EstablishDeviceByteOrderAndRegSize(); break;
    default: break;
  }
}

void Load::WriteSoftwareType() {
  window_.SetWritingText(QStringLiteral("Writing register ") + QString::number(kSoftwareTypeRegister));
  // The reset wait follows even when the write failed.
  SetValue(kSoftwareTypeRegister);
  const AbortableGuard notAbortable(false);  // the notice's Abort stays disabled
  Cursor::SetHourglass();
  const double start = Clock::Timer();
  if (showNotice_) showNotice_(QStringLiteral("Please wait 10 seconds while the board resets..."), QStringLiteral("Board Reset"));
  WaitOutBoardReset(start, MidnightRule::End);
  Cursor::SetDefault();
}

void Load::Run(const QString& strFilespec) {
  if (StoppedForLostDevice()) {
    Cursor::SetDefault();
    return;
  }
  // Recorded so that DeviceLost reports only a device that goes missing during this load.
  deviceWasThere_ = !gCommsManager().DeviceGone();
  ReadProtection();
  DumpFileReader reader;
  const DumpFileReader::OpenResult opened = reader.Open(strFilespec);
  if (opened == DumpFileReader::OpenResult::CannotOpen) {
    Cursor::SetDefault();
    Dialogs::MsgBox(QStringLiteral("Unable to open file for reading. Check that:-\r     1) The path and filename are "
                                   "valid.\r     2) The file exists."),
                    Msg::Exclamation, QStringLiteral("File Error"));
    // These endings show neither the ABORTED message nor the completion message.
    return CommonEnd();
  }
  if (opened == DumpFileReader::OpenResult::Refused) {
    Cursor::SetDefault();
    Dialogs::MsgBox(reader.Refusal(), Msg::Exclamation, QStringLiteral("File Error"));
    return CommonEnd();
  }
  // The caption turns to ABORT once the file is open, so a file with no raw part also shows it
  // until CommonEnd.
  window_.SetOkCaption(QStringLiteral("ABORT"));
  if (opened == DumpFileReader::OpenResult::NoRawPart) {
    Dialogs::MsgBox(
        QStringLiteral("Unable to load from file. File does not contain a 'Raw Register Dump' section."),
        Msg::Exclamation, QStringLiteral("File Error"));
    return CommonEnd();
  }
  window_.UpdateProgress(0);
  // Declining ends the load as aborted, before any line is read.
  if ((bank0Protected_ || bank1Protected_) &&
      Dialogs::MsgBox(QStringLiteral("Write protection is active. Any registers in the write-protected range will NOT "
                                     "be written. Proceed?"),
                      Msg::OKCancel | Msg::Exclamation) == Msg::Cancel)
    return AbortEnd();

  Cursor::SetHourglass();
  abortable_.Set(true);
  window_.SetWritingText(QStringLiteral("Loading..."));
  DumpRegisterLine line;
  while (reader.Next(line)) {
    // A Cancel at the decimal question, or the dump-cancel flag, stops the load before any write.
    if (CheckLine(line) == LineOutcome::Abort || gDumpLoadCancelled) return AbortEnd();
  }
  // A file that is not a whole dump, or lines that will not be loaded: the
  // user decides once, before anything is written.
  report_.SetEnding(reader.RawPartEnding(), reader.CutShortText());
  if (const QString question = report_.Question(); !question.isEmpty()) {
    Cursor::SetDefault();
    if (Dialogs::MsgBox(question, Msg::YesNo | Msg::Exclamation, QStringLiteral("WARNING!")) != Msg::Yes)
      return AbortEnd();
    Cursor::SetHourglass();
  }

  // The progress total is the number of values to write. E.g. 3 pending values give a total of 3,
  // and each write or skip steps it by 1.
  int16_t count = 0;
  for (const QVariant& value : pending_)
    if (!value.isNull()) ++count;
  gProgressTotal = count;
  window_.UpdateProgress(0);
  // Reset so that the completion message reports only this load's Modbus errors.
  gModbusErrorCount = 0;

  for (int16_t reg : kFirstPass) {
    if (!pending_[reg].isNull()) {
      window_.SetWritingText(QStringLiteral("Writing register ") + QString::number(reg));
      // The first pass makes no protection test and no follow-up.
      SetValue(reg);
      pending_[reg] = QVariant();
      window_.UpdateProgress(1);
    }
    // The abort request is tested after every first-pass register, pending or not.
    if (gAbortRequested) return AbortEnd();
  }
  for (int16_t reg = 0; reg < CDatabase::kRegisterCount; ++reg) {
    // Register 49 is kept for the end, where its write is followed by the board-reset wait.
    if (reg != kSoftwareTypeRegister && !pending_[reg].isNull()) {
      if (IsProtected(reg)) {
        window_.SetWritingText(QStringLiteral("IGNORING register ") + QString::number(reg) +
                               QStringLiteral(" (write-protected)"));
        report_.Protected(reg);
        // A skipped register still pauses briefly and steps the progress bar, so the total stays
        // right.
        WaitSeconds(kIgnoredPauseSeconds);
      } else {
        Write(reg);
      }
      window_.UpdateProgress(1);
    }
    if (gAbortRequested) return AbortEnd();
  }
  // Not reached after an abort, so no reset wait happens then.
  if (!pending_[kSoftwareTypeRegister].isNull()) WriteSoftwareType();
  Complete();
}

void Load::Complete() {
  Cursor::SetDefault();
  window_.SetOkCaption(QStringLiteral("OK"));
  // A device lost during the load has already shown its own notice, so the completion message is
  // left out.
  if (!DeviceLost()) {
    const RegisterLoadReport::Message message = report_.Completion(gModbusErrorCount);
    Dialogs::MsgBox(message.text, message.style, message.title);
  }
  CommonEnd();
}

void Load::AbortEnd() {
  window_.SetOkCaption(QStringLiteral("OK"));
  Cursor::SetDefault();
  if (!DeviceLost())
    Dialogs::MsgBox(QStringLiteral("Register load ABORTED."), Msg::Information, QStringLiteral("Information"));
  // Cleared here so that the next operation starts without a pending abort.
  gAbortRequested = false;
  CommonEnd();
}

// Every ending passes through here: it turns Abort off again and clears the window's writing text
// and progress.
void Load::CommonEnd() {
  window_.SetOkCaption(QStringLiteral("OK"));
  abortable_.Set(false);
  window_.SetWritingText(QString());
  window_.HideProgress();
}

}  // namespace

void LoadRegisterDump(const QString& strFilespec, RegisterLoadWindow& window, const BoardResetNotice& showNotice) {
  // The Load object is a temporary, destroyed when this call returns.
  Load(window, showNotice).Run(strFilespec);
}

void LoadRegisterDump(QString& strFilespec, RegisterLoadWindow& window) {
  // With no notice given, the error window shows the board-reset message.
  LoadRegisterDump(strFilespec, window, [](const QString& message, const QString& title) {
    ShowErrorWindow(message, title);
  });
}
