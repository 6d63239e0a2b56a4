#include "registertools/RegisterFileConversion.h"

#include "base/Globals.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "platform/Dialogs.h"
#include "registertools/DumpTrailer.h"
#include "registertools/TextLineFile.h"

namespace {

void fileError(const QString& text) {
  Dialogs::MsgBox(text, Msg::OKOnly | Msg::Exclamation, QStringLiteral("File Error"));
}

const QString kInputError = QStringLiteral("Unable to open the file for input, please check the filename and path.");
const QString kOutputError = QStringLiteral("Unable to open the file for output, please check the filename and path.");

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
  if (!input.Open(strPath) || input.AtEnd()) {
    fileError(kInputError);
    return ConversionResult::InputNotOpened;
  }
  const QString version = CTextManager::ExtractSWVersionFromString(input.ReadLine());
  gSoftwareVersion = ToInt16(NumberTextValue(version)).value_or(0);

  if (!tm.CreateRegDumpFile(ConversionOutputPath(strName, strPath))) {
    fileError(kOutputError);
    return ConversionResult::OutputNotOpened;
  }
  tm.AddRawRegDumpMainHeading(false, QString());
  tm.AddRawRegDumpInfoHeading();
  for (int r = 0; r < CDatabase::kRegisterCount && !input.AtEnd(); ++r)
    tm.AddFileReadRegisterLineToRegDump(static_cast<int16_t>(r), input.ReadLine());
  tm.AddFormattedTextToRegDump(QString(), true);
  tm.AddRawTextToRegDump(QString::fromLatin1(kRegisterDumpTrailer), true);
  if (!tm.CloseRegDumpFile()) {
    fileError(kOutputError);
    return ConversionResult::OutputNotOpened;
  }
  return ConversionResult::Converted;
}
