// The register-dump writer: cells and raw lines assembled into CR LF lines and
// written to the dump file in a single-byte code page.
#include <QStringList>
#include <algorithm>

#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "base/Services.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/DatabaseComms.h"
#include "platform/WholeFile.h"

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
const QString kReadException = QStringLiteral("<Reg read exception>");
constexpr uint8_t kDefaultColumnWidth = 16;
}  // namespace

CTextManager::CTextManager() = default;
CTextManager::~CTextManager() = default;

bool CTextManager::Init() {
  // The defaults are tab-separated cells and a 16-character column for fixed-width mode, with
  // nothing pending and no file open.
  SetExcelFormat(true);
  SetFixedColumnWidth(kDefaultColumnWidth);
  ClearBuffer();
  bFileOpen_ = false;
  return true;
}

void CTextManager::SetExcelFormat(bool bExcelFormat) { bExcelFormat_ = bExcelFormat; }

void CTextManager::SetFixedColumnWidth(uint8_t byWidth) {
  // A width of 0 is ignored and the previous width is kept.
  if (byWidth >= 1) byColumnWidth_ = byWidth;
}

void CTextManager::ClearBuffer() { strLineBuffer_.clear(); }

bool CTextManager::CreateRegDumpFile(const QString& strFilespec) {
  // The previous file and the per-file lists are replaced only after the new file opens; a failed
  // open leaves all of them as they were.
  auto file = std::make_unique<WholeFile>(strFilespec);
  if (!file->Open()) return false;
  file_ = std::move(file);
  ++iFileNum_;
  unreadRegisters_.clear();
  summaryUnreadRegisters_.clear();
  registerLostAt_ = -1;
  registerStoppedAt_ = -1;
  bFileOpen_ = true;
  bWriteFailed_ = false;
  return true;
}

bool CTextManager::CloseRegDumpFile() {
  if (!bFileOpen_ || !file_) return false;
  // Writes any pending cells as a final line before the commit.
  AddFormattedTextToRegDump(QString(), true);
  const bool complete = !bWriteFailed_ && file_->Commit();
  file_.reset();
  bFileOpen_ = false;
  return complete;
}

void CTextManager::WriteToFile(const QString& text) {
  // After the first failed write, later writes are skipped, so nothing follows the failed part;
  // CloseRegDumpFile then reports the dump as incomplete.
  if (!bFileOpen_ || !file_ || bWriteFailed_) return;
  // Characters outside Latin-1 become '?'.
  const QByteArray bytes = text.toLatin1();
  if (!file_->Write(bytes)) bWriteFailed_ = true;
}

void CTextManager::EndPendingLine() {
  strLineBuffer_ += kLineEnd;
  WriteToFile(strLineBuffer_);
  strLineBuffer_.clear();
}

void CTextManager::AddFormattedTextToRegDump(const QString& strText, bool bEndLine) {
  QString cell = strText;
  if (!bExcelFormat_) {
    // In fixed-width mode a longer text is cut to width-1 characters plus '_', and a shorter one
    // is padded with spaces. For example, at width 16, "Flow rate totaliser" becomes "Flow rate
    // total_".
    const int width = std::max<int>(1, byColumnWidth_);
    if (cell.size() > width)
      cell = cell.left(width - 1) + QStringLiteral("_");
    else
      cell = cell.leftJustified(width, u' ');
  } else if (!bEndLine) {
    // Excel mode ends each cell with a tab, except the last cell of a line.
    cell += u'\t';
  }
  strLineBuffer_ += cell;
  if (bEndLine) EndPendingLine();
}

void CTextManager::AddFormattedValueToRegDump(int16_t iModbusReg, const QString& strFormat, bool bEndLine) {
  const QVariant value = SummaryValue(iModbusReg);
  const bool failed = !value.isValid() || value.isNull();
  AddFormattedTextToRegDump(failed ? QStringLiteral("???") : FormatValue(iModbusReg, value, strFormat), bEndLine);
}

QVariant CTextManager::SummaryValue(int16_t iModbusReg) {
  CDatabase& db = gDatabase();
  const QVariant value = db.GetValue(iModbusReg);
  // Only a supported register whose read gave no usable reply is recorded; the value is returned
  // either way.
  if (!db.IsSupportedRegister(iModbusReg) || !GotNoUsableReply(value)) return value;
  // A lost device is named by its own notice, and every read after it fails
  // alike: the dump's FAILED line names the register that found it gone.
  if (gCommsManager().LastResult().outcome == CCommsManager::Outcome::DeviceGone) {
    // Only the first register that found the device gone is kept.
    if (registerLostAt_ < 0) registerLostAt_ = iModbusReg;
  } else if (std::ranges::find(summaryUnreadRegisters_, iModbusReg) == summaryUnreadRegisters_.end()) {
    summaryUnreadRegisters_.push_back(iModbusReg);
  }
  return value;
}

bool CTextManager::GotNoUsableReply(const QVariant& value) {
  // There is no failure to report when a value came back, when the link is offline or when the
  // database is simulating.
  if ((value.isValid() && !value.isNull()) || !DatabaseComms::IsOnline() || gDatabase().IsSimulationMode())
    return false;
  // A read the user stopped is none of the unit's doing.
  if (gCommsManager().Stopped()) return false;
  // The read that just failed tells why.
  const CCommsManager::Result& read = gCommsManager().LastResult();
  constexpr uint8_t kIllegalDataAddress = 2;
  // Exception 2 (illegal data address) means the unit lacks the register, so it does not count as
  // a failure; any other outcome does.
  return read.outcome != CCommsManager::Outcome::Exception || read.exceptionCode != kIllegalDataAddress;
}

void CTextManager::AddRawTextToRegDump(const QString& strText, bool bEndLine) {
  strLineBuffer_ += strText;
  if (bEndLine) EndPendingLine();
}

void CTextManager::WriteRegisterLine(int16_t iModbusReg, const QVariant& value) {
  const bool failed = !value.isValid() || value.isNull();
  // Straight to the file: cells pending on the line buffer stay pending.
  WriteToFile(QString::number(iModbusReg) + QStringLiteral(" - ") + gDatabase().GetRegisterDescription(iModbusReg) +
              QStringLiteral(" = ") + (failed ? kReadException : FormatValue(iModbusReg, value, QString())) +
              kLineEnd);
}

void CTextManager::AddRawRegisterLineToRegDump(int16_t iModbusReg) {
  CDatabase& db = gDatabase();
  if (!db.IsSupportedRegister(iModbusReg)) return;
  const QVariant value = db.GetValue(iModbusReg);
  const bool failed = !value.isValid() || value.isNull();
  // For a read the user stopped, no line is written, and the first such register is remembered.
  if (failed && gCommsManager().Stopped() && DatabaseComms::IsOnline() && !db.IsSimulationMode()) {
    if (registerStoppedAt_ < 0) registerStoppedAt_ = iModbusReg;
    return;
  }
  if (GotNoUsableReply(value)) {
    // A lost device is no fault of the unit's: the FAILED line names it.
    if (gCommsManager().LastResult().outcome != CCommsManager::Outcome::DeviceGone)
      unreadRegisters_.push_back(iModbusReg);
    else if (registerLostAt_ < 0)
      registerLostAt_ = iModbusReg;
  }
  // A failed register still gets its line, showing the read-exception text.
  WriteRegisterLine(iModbusReg, value);
}

QVariant CTextManager::ValueFromRegisterLines(int16_t iModbusReg, std::span<const QString> lines) const {
  const CDatabase& db = gDatabase();
  // For example, a text spread over 4 registers with 4 lines given is read as one string built
  // from the 4 images; with fewer lines, only the first line's value is interpreted.
  const int registers = CDatabase::RegistersPerValue(db.GetCommsType(iModbusReg));
  // A text spread over several registers is read whole when the lines of
  // all of them are there, as a read of the unit would give it.
  const size_t used = registers > 1 && lines.size() >= static_cast<size_t>(registers) ? size_t(registers) : 1;
  QVariantList images;
  for (size_t i = 0; i < used && i < lines.size(); ++i) {
    QString rest = lines[i];
    // Drops the first two words; what remains must be the value.
    NextWordFrom(rest);
    NextWordFrom(rest);
    rest = rest.trimmed();
    // Anything but the register's 32-bit image in 1 to 8 hexadecimal digits
    // (a read exception, a line without three words, garbage) is a failed
    // read, never a made-up value.
    if (rest.isEmpty() || rest.size() > 8 || !IsHexInteger(rest)) return QVariant();
    // For example, "FFFFFFFF" becomes the 32-bit image -1.
    images << QVariant::fromValue<int32_t>(static_cast<int32_t>(rest.toUInt(nullptr, 16)));
  }
  // No lines at all count as a failed read.
  if (images.isEmpty()) return QVariant();
  if (used > 1) return DatabaseComms::BufferValuesToString(images, 0, static_cast<int16_t>(used));
  return db.InterpretValue(images, 0, db.GetDisplayType(iModbusReg));
}

void CTextManager::AddFileReadRegisterLineToRegDump(int16_t iModbusReg, const QString& strLine) {
  // A single line is handled as a one-element span.
  AddFileReadRegisterLineToRegDump(iModbusReg, std::span<const QString>(&strLine, 1));
}

void CTextManager::AddFileReadRegisterLineToRegDump(int16_t iModbusReg, std::span<const QString> lines) {
  if (!gDatabase().IsSupportedRegister(iModbusReg)) return;
  WriteRegisterLine(iModbusReg, ValueFromRegisterLines(iModbusReg, lines));
}

void CTextManager::AddRawRegDumpMainHeading(bool bDateStamp, const QString& strDate) {
  // The heading is indented by 20 spaces, and the date, when requested, stays on the same line.
  const QString indent(20, u' ');
  AddRawTextToRegDump(indent + QStringLiteral("Raw Register Dump"), false);
  if (bDateStamp) AddRawTextToRegDump(indent + QStringLiteral("Date: ") + strDate, false);
  AddRawTextToRegDump(QString(), true);
  AddRawTextToRegDump(QStringLiteral("!") + QString(19, u' ') + QString(17, u'-'), true);
  AddRawTextToRegDump(QStringLiteral("!"), true);
}

void CTextManager::AddRawRegDumpInfoHeading() {
  AddRawTextToRegDump(QStringLiteral("! Register                     Value In  (  Meaning/  )"), true);
  AddRawTextToRegDump(QStringLiteral("!  Number   -  Description  =  Register  (What you see)"), true);
  AddRawTextToRegDump(QStringLiteral("!"), true);
}

void CTextManager::AddFormattedRegDumpMainHeading(bool bDateStamp, const QString& strDate) {
  // Two empty cells first move the title into the third column in either format.
  AddFormattedTextToRegDump(QString(), false);
  AddFormattedTextToRegDump(QString(), false);
  AddFormattedTextToRegDump(QStringLiteral("Register Dump"), false);
  if (bDateStamp) {
    AddFormattedTextToRegDump(QString(), false);
    AddFormattedTextToRegDump(QString(), false);
    AddFormattedTextToRegDump(QStringLiteral("Date: ") + strDate, false);
  }
  AddFormattedTextToRegDump(QString(), true);
  AddFormattedTextToRegDump(QString(), false);
  AddFormattedTextToRegDump(QString(), false);
  AddFormattedTextToRegDump(QString(20, u'-'), true);
  AddFormattedTextToRegDump(QString(), true);
}

// Each list produces a title line, the column heading, one line per supported register, and then
// an empty line.
void CTextManager::DumpRegList(const QString& strTitle, const std::vector<int16_t>& varDumpList) {
  AddFormattedTextToRegDump(QStringLiteral("! ") + strTitle, true);
  AddRawRegDumpInfoHeading();
  for (int16_t reg : varDumpList) AddRawRegisterLineToRegDump(reg);
  AddFormattedTextToRegDump(QString(), true);
}

void CTextManager::LogBinaryMessage(const QString& strTitle, const QString& strMessage) {
  QStringList bytes;
  // Each Latin-1 byte of the message is logged as hex of width 2, and the bytes are separated by
  // commas.
  for (char b : strMessage.toLatin1()) bytes << FormatAsHex(static_cast<uint8_t>(b), 2);
  LogError(strTitle + bytes.join(QStringLiteral(", ")));
}

void CTextManager::Timestamp(const QString& strText) { LogError(strText, true); }
