/*
 * Turns a text file of register values into a raw register dump with no device attached. It opens
 * the input and takes the software version from the first line for the connected unit. The text
 * manager then creates the output file and writes its headings, one register line per collected
 * input line, a separator row and the trailer, then closes it. Each failure shows a File Error box
 * and returns its own result. The output is created only after the input has yielded a version
 * line.
 */
#include "registertools/RegisterFileConversion.h"

#include <QStringList>
#include <span>

#include "base/Globals.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "platform/Dialogs.h"
#include "registertools/DumpFileMessages.h"
#include "registertools/DumpTrailer.h"
#include "registertools/TextLineFile.h"

namespace {

void fileError(const QString& text) {
  Dialogs::MsgBox(text, Msg::OKOnly | Msg::Exclamation, QStringLiteral("File Error"));
}

const QString kInputError = QStringLiteral("Unable to open the file for input, please check the filename and path.");

}  // namespace

QString FolderOfPath(const QString& strPath) {
  const qsizetype slash = strPath.lastIndexOf(u'/');
  return slash < 0 ? QString() : strPath.left(slash + 1);
}

QString ConversionOutputPath(const QString& strName, const QString& strPath) {
  return FolderOfPath(strPath) + strName + QStringLiteral(".AUTO_REGDUMP");
}

ConversionResult ConvertRegisterFileToDump(const QString& strName, const QString& /*strUnitType*/,
                                           const QString& strPath) {
  CTextManager& tm = gTextManager();
  tm.SetExcelFormat(true);

  TextLineFile input;
  const TextLineFile::OpenResult opened = input.Open(strPath);
  if (opened == TextLineFile::OpenResult::Refused) {
    fileError(input.Refusal());
    return ConversionResult::InputNotOpened;
  }
  // An empty file fails here too: with no first line there is no version, so it is reported as not
  // opened.
  if (opened != TextLineFile::OpenResult::Opened || input.AtEnd()) {
    fileError(kInputError);
    return ConversionResult::InputNotOpened;
  }
  const QString version = CTextManager::ExtractSWVersionFromString(input.ReadLine());
  // A version text that gives no 16-bit number sets version 0.
  gConnectedUnit().SetSoftwareVersion(ToInt16(NumberTextValue(version)).value_or(0));

  if (!tm.CreateRegDumpFile(ConversionOutputPath(strName, strPath))) {
    fileError(QString::fromLatin1(kDumpOpenError));
    return ConversionResult::OutputNotOpened;
  }
  tm.AddRawRegDumpMainHeading(false, QString());
  tm.AddRawRegDumpInfoHeading();
  // Every register's line first: a text spread over several registers takes
  // the lines of the registers after its own.
  QStringList lines;
  while (lines.size() < CDatabase::kRegisterCount && !input.AtEnd()) lines << input.ReadLine();
  const std::span<const QString> all(lines.constData(), static_cast<size_t>(lines.size()));
  // Register r gets its own line and every line after it. With 300 lines read, registers 0 to 299
  // are written and no later register is visited.
  for (size_t r = 0; r < all.size(); ++r) tm.AddFileReadRegisterLineToRegDump(static_cast<int16_t>(r), all.subspan(r));
  tm.AddFormattedTextToRegDump(QString(), true);
  tm.AddRawTextToRegDump(QString::fromLatin1(kRegisterDumpTrailer), true);
  if (!tm.CloseRegDumpFile()) {
    fileError(QString::fromLatin1(kDumpWriteError));
    return ConversionResult::OutputNotWritten;
  }
  return ConversionResult::Converted;
}
