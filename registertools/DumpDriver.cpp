#include "registertools/DumpDriver.h"

#include <QDate>
#include <QLocale>
#include <exception>

#include "base/Globals.h"
#include "base/Services.h"
#include "device/CTextManager.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "registertools/DumpTrailer.h"

bool gDumpLoadCancelled = false;

namespace {

// Runs one step of the dump; a failure inside it abandons the step only.
template <typename Step>
void Guarded(Step&& step) {
  try {
    step();
  } catch (...) {
  }
}

// "Register 7": the number after the first eight characters.
void DumpSingleRegister(const QString& strEntry) {
  const double value = Auxlib::IntlVal(strEntry.mid(8));
  if (value < -32768.5 || value > 32767.5) return;
  gTextManager().AddRawRegisterLineToRegDump(static_cast<int16_t>(qRound(value)));
}

void DumpEntry(const QString& strEntry, const DumpProgress& progress) {
  if (DumpGroupByEntry(strEntry, progress)) return;
  if (strEntry.left(8) == QLatin1String("Register")) DumpSingleRegister(strEntry);
}

}  // namespace

void PerformRegisterDump(QString& strFilespec, DumpDriverWindow& window) {
  CTextManager& text = gTextManager();
  Guarded([&] { text.SetExcelFormat(!window.NotepadFormat()); });

  bool bOpen = false;
  Guarded([&] { bOpen = text.CreateRegDumpFile(strFilespec); });
  if (!bOpen) {
    Dialogs::MsgBox("Unable to open the file for output, please check the filename and path.", Msg::Exclamation,
                    "File Error");
    return;
  }

  QString strDate;
  Guarded([&] { strDate = QLocale().toString(Clock::Now().date(), QLocale::ShortFormat); });
  Guarded([&] { window.SetDumping(true); });
  gAbortableOperation = true;
  gModbusErrorCount = 0;

  const DumpProgress progress{[&window] { window.UpdateProgress(1); }, [] { return gDumpLoadCancelled; }};
  bool bTrailer = true;
  if (!window.FullOutput()) {
    QStringList entries;
    Guarded([&] { entries = window.OutputList(); });
    Guarded([&] {
      gProgressTotal = static_cast<int16_t>(entries.size());
      window.UpdateProgress(0);
    });
    Guarded([&] { text.AddFormattedTextToRegDump("", true); });
    Guarded([&] {
      text.AddRawRegDumpMainHeading(true, strDate);
      text.AddRawRegDumpInfoHeading();
    });
    gAbortRequested = false;
    for (const QString& strEntry : entries) {
      if (gAbortRequested) break;
      Guarded([&] {
        text.AddFormattedTextToRegDump("", true);
        DumpEntry(strEntry, progress);
      });
      if (gDumpLoadCancelled) {
        bTrailer = false;
        break;
      }
    }
  } else {
    Guarded([&] {
      gProgressTotal = kFullOutputSteps;
      window.UpdateProgress(0);
    });
    Guarded([&] { text.AddFormattedRegDumpMainHeading(true, strDate); });
    Guarded([&] { window.DumpConfigurationSummary(progress); });
    Guarded([&] { DumpAllRegisters(progress); });
  }
  if (bTrailer) Guarded([&] { text.AddRawTextToRegDump(kRegisterDumpTrailer, true); });

  gAbortableOperation = false;
  Guarded([&] { window.SetDumping(false); });

  bool bWritten = false;
  Guarded([&] { bWritten = text.CloseRegDumpFile(); });
  if (!bWritten) {
    // A truncated file must not pass for a finished dump: a caller waiting
    // for the dump sees it as stopped.
    gAbortRequested = true;
    Dialogs::MsgBox("Unable to write to the file, please check the disk.", Msg::Exclamation, "File Error");
  }

  if (gModbusErrorCount > 0)
    Dialogs::MsgBox("One or more Modbus errors were encountered during this register dump. See error log for details.",
                    Msg::Information, "Comms Error");
}
