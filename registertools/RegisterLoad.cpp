#include "registertools/RegisterLoad.h"

#include <QVariant>
#include <array>

#include "app/FrmError.h"
#include "base/BoardResetWait.h"
#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/WaitSeconds.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/StartupTables.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "registertools/DumpDriver.h"
#include "registertools/DumpFileReader.h"
#include "registertools/RegisterFollowUps.h"

namespace {

constexpr int16_t kStatusRegister = 256;
constexpr int32_t kBank0WritableBit = 0x1000000;
constexpr int32_t kBank1WritableBit = 0x2000000;
constexpr std::array<int16_t, 6> kFirstPass{3, 4, 5, 8, 26, 421};
constexpr float kIgnoredPauseSeconds = 0.2F;
constexpr int kMaxHexDigits = 8;

enum class LineOutcome { Next, Abort };

class Load {
 public:
  Load(RegisterLoadWindow& window, const BoardResetNotice& showNotice) : window_(window), showNotice_(showNotice) {}
  void Run(const QString& strFilespec);

 private:
  void ReadProtection();
  bool IsProtected(int16_t reg) const;
  LineOutcome CheckLine(const DumpRegisterLine& line);
  LineOutcome FormatError(const QString& strLine);
  bool HexTooLong(int16_t reg, const QString& valueText) const;
  void Write(int16_t reg);
  void FollowUp(int16_t reg, bool written);
  void WriteSoftwareType();
  void Complete();
  void AbortEnd();
  void CommonEnd();

  RegisterLoadWindow& window_;
  const BoardResetNotice& showNotice_;
  std::array<QVariant, CDatabase::kRegisterCount> pending_{};
  bool bank0Protected_ = false;
  bool bank1Protected_ = false;
  bool decimalAsked_ = false;
  bool decimalConvert_ = false;
};

void Load::ReadProtection() {
  const QVariant status = gDatabase().GetValue(kStatusRegister);
  if (status.isNull()) return;
  const int32_t bits = static_cast<int32_t>(status.toLongLong());
  bank0Protected_ = (bits & kBank0WritableBit) == 0;
  bank1Protected_ = !gIsVeltrix && (bits & kBank1WritableBit) == 0;
}

bool Load::IsProtected(int16_t reg) const {
  if (gIsVeltrix) return bank0Protected_ && gRegisterProtection[static_cast<size_t>(reg)] == QLatin1String("P");
  return (reg >= 64 && reg <= 127 && bank0Protected_) || (reg >= 192 && reg <= 255 && bank1Protected_);
}

LineOutcome Load::FormatError(const QString& strLine) {
  const QString text = QStringLiteral("Unable to set register. Line is not of the correct format\r"
                                      "(Reg. No. - Optional Description = Value).\r"
                                      " ----------------                                    ------------\r") +
                       strLine + QStringLiteral("\r\n(Click CANCEL to abort load)");
  return Dialogs::MsgBox(text, Msg::OKCancel | Msg::Exclamation, QStringLiteral("Format Error")) == Msg::Cancel
             ? LineOutcome::Abort
             : LineOutcome::Next;
}

// "&H" with more than 8 digits holds no 32-bit value: a format error rather
// than a number read as 0.
bool Load::HexTooLong(int16_t reg, const QString& valueText) const {
  const uint8_t type = gDatabase().GetDisplayType(reg);
  if (type != kDisplayDecimal && type != kDisplayHex && type != kDisplayBits) return false;
  if (!valueText.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) return false;
  int digits = 0;
  for (qsizetype i = 2; i < valueText.size() && QStringLiteral("0123456789ABCDEFabcdef").contains(valueText[i]); ++i)
    ++digits;
  return digits > kMaxHexDigits;
}

LineOutcome Load::CheckLine(const DumpRegisterLine& line) {
  using Status = DumpRegisterLine::Status;
  if (line.status == Status::NoNumber) return FormatError(line.text);
  if (line.status == Status::OutOfRange) {
    Dialogs::MsgBox(QStringLiteral("Unable to set register. Register number must be from 0 to 511."),
                    Msg::Exclamation, QStringLiteral("Range Error"));
    return LineOutcome::Next;
  }
  CDatabase& db = gDatabase();
  if (!db.IsSupportedRegister(line.reg)) return LineOutcome::Next;
  if (line.status == Status::NoEquals) return FormatError(line.text);
  if (line.status == Status::ReadException) return LineOutcome::Next;

  QString valueText = line.valueText;
  QChar unexpected;
  if (db.GetDisplayType(line.reg) == kDisplayFloat && !CTextManager::IsExpectedDecimalSymbol(valueText, unexpected)) {
    if (!decimalAsked_) {
      decimalAsked_ = true;
      const int answer = Dialogs::MsgBox(
          QStringLiteral("A value to be loaded (") + valueText +
              QStringLiteral(") appears to be from a system with a different regional numbering system - convert "
                             "values to your own regional numbering system? If you say No, such numbers will be "
                             "TRUNCATED.\r\n\r\n(Note that nothing has been written to the unit yet, so your "
                             "configuration has not been changed at this point.)"),
          Msg::YesNoCancel | Msg::Question, QStringLiteral("Number Format Query"));
      if (answer == Msg::Cancel) return LineOutcome::Abort;
      decimalConvert_ = answer == Msg::Yes;
    }
    if (decimalConvert_) valueText = CTextManager::ConvertNumberingSystem(valueText, unexpected);
  }

  const QVariant value = HexTooLong(line.reg, valueText) ? QVariant() : gTextManager().InterpretValue(line.reg, valueText);
  if (value.isNull()) return FormatError(line.text);
  if (!pending_[line.reg].isNull())
    Dialogs::MsgBox(QStringLiteral("Register number duplicated (") + QString::number(line.reg) + QStringLiteral(")."),
                    Msg::Exclamation, QStringLiteral("WARNING!"));
  pending_[line.reg] = value;
  return LineOutcome::Next;
}

void Load::Write(int16_t reg) {
  window_.SetWritingText(QStringLiteral("Writing register ") + QString::number(reg));
  FollowUp(reg, gDatabase().SetValue(reg, pending_[reg]));
}

void Load::FollowUp(int16_t reg, bool written) {
  switch (reg) {
    case kSlaveAddressRegister:
      if (written) {
        const uint8_t address = SlaveAddressOfValue(pending_[reg]);
        pending_[reg] = QVariant::fromValue<int32_t>(address);
        FollowSlaveAddress(address);
      }
      break;
    case kSerialNumberRegister: FollowSerialNumber(pending_[reg]); break;
    case kByteOrderRegister:
    case kRegisterSizeRegister: gCommsManager().EstablishDeviceByteOrderAndRegSize(); break;
    default: break;
  }
}

void Load::WriteSoftwareType() {
  window_.SetWritingText(QStringLiteral("Writing register ") + QString::number(kSoftwareTypeRegister));
  gDatabase().SetValue(kSoftwareTypeRegister, pending_[kSoftwareTypeRegister]);
  gAbortableOperation = false;  // the notice's Abort stays disabled
  Cursor::SetHourglass();
  const double start = Clock::Timer();
  if (showNotice_) showNotice_(QStringLiteral("Please wait 10 seconds while the board resets..."), QStringLiteral("Board Reset"));
  WaitOutBoardReset(start, MidnightRule::End);
  Cursor::SetDefault();
  gAbortableOperation = true;
}

void Load::Run(const QString& strFilespec) {
  ReadProtection();
  DumpFileReader reader;
  const DumpFileReader::OpenResult opened = reader.Open(strFilespec);
  if (opened == DumpFileReader::OpenResult::CannotOpen) {
    Cursor::SetDefault();
    Dialogs::MsgBox(QStringLiteral("Unable to open file for reading. Check that:-\r     1) The path and filename are "
                                   "valid.\r     2) The file exists."),
                    Msg::Exclamation, QStringLiteral("File Error"));
    return CommonEnd();
  }
  window_.SetOkCaption(QStringLiteral("ABORT"));
  if (opened == DumpFileReader::OpenResult::NoRawPart) {
    Dialogs::MsgBox(
        QStringLiteral("Unable to load from file. File does not contain a 'Raw Register Dump' section."),
        Msg::Exclamation, QStringLiteral("File Error"));
    return CommonEnd();
  }
  window_.UpdateProgress(0);
  if ((bank0Protected_ || bank1Protected_) &&
      Dialogs::MsgBox(QStringLiteral("Write protection is active. Any registers in the write-protected range will NOT "
                                     "be written. Proceed?"),
                      Msg::OKCancel | Msg::Exclamation) == Msg::Cancel)
    return AbortEnd();

  Cursor::SetHourglass();
  gAbortableOperation = true;
  window_.SetWritingText(QStringLiteral("Loading..."));
  DumpRegisterLine line;
  while (reader.Next(line)) {
    if (CheckLine(line) == LineOutcome::Abort || gDumpLoadCancelled) return AbortEnd();
  }

  int16_t count = 0;
  for (const QVariant& value : pending_)
    if (!value.isNull()) ++count;
  gProgressTotal = count;
  window_.UpdateProgress(0);
  gModbusErrorCount = 0;

  for (int16_t reg : kFirstPass) {
    if (!pending_[reg].isNull()) {
      window_.SetWritingText(QStringLiteral("Writing register ") + QString::number(reg));
      gDatabase().SetValue(reg, pending_[reg]);
      pending_[reg] = QVariant();
      window_.UpdateProgress(1);
    }
    if (gAbortRequested) return AbortEnd();
  }
  for (int16_t reg = 0; reg < CDatabase::kRegisterCount; ++reg) {
    if (reg != kSoftwareTypeRegister && !pending_[reg].isNull()) {
      if (IsProtected(reg)) {
        window_.SetWritingText(QStringLiteral("IGNORING register ") + QString::number(reg) +
                          QStringLiteral(" (write-protected)"));
        WaitSeconds(kIgnoredPauseSeconds);
      } else {
        Write(reg);
      }
      window_.UpdateProgress(1);
    }
    if (gAbortRequested) return AbortEnd();
  }
  if (!pending_[kSoftwareTypeRegister].isNull()) WriteSoftwareType();
  Complete();
}

void Load::Complete() {
  Cursor::SetDefault();
  window_.SetOkCaption(QStringLiteral("OK"));
  if (gModbusErrorCount == 0)
    Dialogs::MsgBox(QStringLiteral("Register load complete."), Msg::Information, QStringLiteral("Success"));
  else
    Dialogs::MsgBox(QStringLiteral("One or more Modbus errors were encountered during this register load. See error "
                                   "log for details."),
                    Msg::Information, QStringLiteral("Comms Error"));
  CommonEnd();
}

void Load::AbortEnd() {
  window_.SetOkCaption(QStringLiteral("OK"));
  Cursor::SetDefault();
  Dialogs::MsgBox(QStringLiteral("Register load ABORTED."), Msg::Information, QStringLiteral("Information"));
  gAbortRequested = false;
  CommonEnd();
}

void Load::CommonEnd() {
  window_.SetOkCaption(QStringLiteral("OK"));
  gAbortableOperation = false;
  window_.SetWritingText(QString());
  window_.HideProgress();
}

}  // namespace

void LoadRegisterDump(const QString& strFilespec, RegisterLoadWindow& window, const BoardResetNotice& showNotice) {
  Load(window, showNotice).Run(strFilespec);
}

void LoadRegisterDump(QString& strFilespec, RegisterLoadWindow& window) {
  LoadRegisterDump(strFilespec, window, [](const QString& message, const QString& title) {
    ShowErrorWindow(message, title);
  });
}
