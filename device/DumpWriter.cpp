// The register-dump writer: cells and raw lines assembled into CR LF lines and
// written to the dump file in a single-byte code page.
#include <QFile>
#include <QStringList>

#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
const QString kReadException = QStringLiteral("<Reg read exception>");
constexpr uint8_t kDefaultColumnWidth = 16;
}  // namespace

CTextManager::CTextManager() = default;
CTextManager::~CTextManager() = default;

bool CTextManager::Init() {
  SetExcelFormat(true);
  SetFixedColumnWidth(kDefaultColumnWidth);
  ClearBuffer();
  bFileOpen_ = false;
  return true;
}

void CTextManager::SetExcelFormat(bool bExcelFormat) { bExcelFormat_ = bExcelFormat; }

void CTextManager::SetFixedColumnWidth(uint8_t byWidth) {
  if (byWidth >= 1) byColumnWidth_ = byWidth;
}

void CTextManager::ClearBuffer() { strLineBuffer_.clear(); }

bool CTextManager::CreateRegDumpFile(const QString& strFilespec) {
  auto file = std::make_unique<QFile>(strFilespec);
  // Binary: the line ends are written exactly as assembled.
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  if (file_) abandonedFiles_.push_back(std::move(file_));  // callers close before creating; keep it as it was
  file_ = std::move(file);
  ++iFileNum_;
  bFileOpen_ = true;
  bWriteFailed_ = false;
  return true;
}

bool CTextManager::CloseRegDumpFile() {
  if (!bFileOpen_ || !file_) return false;
  AddFormattedTextToRegDump(QString(), true);
  const bool flushed = file_->flush();
  file_->close();
  const bool complete = flushed && !bWriteFailed_ && file_->error() == QFileDevice::NoError;
  file_.reset();
  bFileOpen_ = false;
  return complete;
}

void CTextManager::WriteToFile(const QString& text) {
  if (!bFileOpen_ || !file_ || bWriteFailed_) return;
  const QByteArray bytes = text.toLatin1();
  if (file_->write(bytes) != bytes.size()) bWriteFailed_ = true;
}

void CTextManager::EndPendingLine() {
  strLineBuffer_ += kLineEnd;
  WriteToFile(strLineBuffer_);
  strLineBuffer_.clear();
}

void CTextManager::AddFormattedTextToRegDump(const QString& strText, bool bEndLine) {
  QString cell = strText;
  if (!bExcelFormat_) {
    const int width = std::max<int>(1, byColumnWidth_);
    if (cell.size() > width)
      cell = cell.left(width - 1) + QStringLiteral("_");
    else
      cell = cell.leftJustified(width, u' ');
  } else if (!bEndLine) {
    cell += u'\t';
  }
  strLineBuffer_ += cell;
  if (bEndLine) EndPendingLine();
}

void CTextManager::AddFormattedValueToRegDump(int16_t iModbusReg, const QString& strFormat, bool bEndLine) {
  const QVariant value = gDatabase().GetValue(iModbusReg);
  const bool failed = !value.isValid() || value.isNull();
  AddFormattedTextToRegDump(failed ? QStringLiteral("???") : FormatValue(iModbusReg, value, strFormat), bEndLine);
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
  if (!gDatabase().IsSupportedRegister(iModbusReg)) return;
  WriteRegisterLine(iModbusReg, gDatabase().GetValue(iModbusReg));
}

QVariant CTextManager::ValueFromRegisterLine(int16_t iModbusReg, const QString& strLine) const {
  QString rest = strLine;
  NextWordFrom(rest);
  NextWordFrom(rest);
  rest = rest.trimmed();
  // Anything but the register's 32-bit image in 1 to 8 hexadecimal digits
  // (a read exception, a line without three words, garbage) is a failed
  // read, never a made-up value.
  if (rest.isEmpty() || rest.size() > 8 || !IsHexInteger(rest)) return QVariant();
  const int32_t image = static_cast<int32_t>(rest.toUInt(nullptr, 16));
  const CDatabase& db = gDatabase();
  return db.InterpretValue(QVariantList{QVariant::fromValue<int32_t>(image)}, 0, db.GetDisplayType(iModbusReg));
}

void CTextManager::AddFileReadRegisterLineToRegDump(int16_t iModbusReg, const QString& strLine) {
  if (!gDatabase().IsSupportedRegister(iModbusReg)) return;
  WriteRegisterLine(iModbusReg, ValueFromRegisterLine(iModbusReg, strLine));
}

void CTextManager::AddRawRegDumpMainHeading(bool bDateStamp, const QString& strDate) {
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

void CTextManager::DumpRegList(const QString& strTitle, const std::vector<int16_t>& varDumpList) {
  AddFormattedTextToRegDump(QStringLiteral("! ") + strTitle, true);
  AddRawRegDumpInfoHeading();
  for (int16_t reg : varDumpList) AddRawRegisterLineToRegDump(reg);
  AddFormattedTextToRegDump(QString(), true);
}

void CTextManager::LogBinaryMessage(const QString& strTitle, const QString& strMessage) {
  QStringList bytes;
  for (char b : strMessage.toLatin1()) bytes << FormatAsHex(static_cast<uint8_t>(b), 2);
  LogError(strTitle + bytes.join(QStringLiteral(", ")));
}

void CTextManager::Timestamp(const QString& strText) { LogError(strText, true); }
