#include "registertools/DumpDriver.h"

#include <QDate>
#include <QLocale>
#include <exception>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/Services.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "registertools/DumpFileMessages.h"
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
    Dialogs::MsgBox(kDumpOpenError, Msg::Exclamation, "File Error");
    return;
  }

  Guarded([&] { window.EndDiagnostics(); });

  QString strDate;
  Guarded([&] { strDate = QLocale().toString(Clock::Now().date(), QLocale::ShortFormat); });
  Guarded([&] {
    window.SetDumping(true);
    window.SetWritingText(QString());
  });
  AbortableGuard abortable;
  gModbusErrorCount = 0;
  // A serial device that fails during the dump stops it and is named by its
  // own notice: the dump then adds no message of its own.
  const bool deviceWasThere = !gCommsManager().DeviceGone();
  const auto deviceLost = [deviceWasThere] { return deviceWasThere && gCommsManager().DeviceGone(); };
  const auto stopped = [&deviceLost](const QString& where) {
    return deviceLost() ? RegisterDumpFailed(where) : RegisterDumpAborted(where);
  };

  const DumpProgress progress{[&window] { window.UpdateProgress(1); }, [] { return gDumpLoadCancelled; }};
  // Empty for a whole dump; else how it stopped, written in place of the
  // trailer and shown in the window, so a part of a dump never passes for all of it.
  QString strCutShort;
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
    for (qsizetype i = 0; i < entries.size(); ++i) {
      if (gAbortRequested) {
        strCutShort = stopped(QStringLiteral("before \"%1\"").arg(entries[i]));
        break;
      }
      Guarded([&] {
        text.AddFormattedTextToRegDump("", true);
        DumpEntry(entries[i], progress);
      });
      if (gDumpLoadCancelled) {
        if (i + 1 < entries.size())
          strCutShort = stopped(QStringLiteral("before \"%1\"").arg(entries[i + 1]));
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
    // One step per register number: the count tells where a stop left the raw part.
    int registersDone = 0;
    const DumpProgress rawProgress{[&] {
                                     ++registersDone;
                                     window.UpdateProgress(1);
                                   },
                                   progress.Cancelled};
    Guarded([&] { DumpAllRegisters(rawProgress); });
    if (registersDone < CDatabase::kRegisterCount) {
      const QString where = QStringLiteral("at register ") + QString::number(registersDone);
      strCutShort = gDumpLoadCancelled ? stopped(where) : RegisterDumpFailed(where);
    }
  }
  if (strCutShort.isEmpty())
    Guarded([&] { text.AddRawTextToRegDump(kRegisterDumpTrailer, true); });
  else
    Guarded([&] { text.AddRawTextToRegDump(RegisterDumpCutShortLine(strCutShort), true); });

  // A dump cut short is a stopped one for a caller waiting for it (the
  // health check), also when the stop request was taken back meanwhile.
  if (!strCutShort.isEmpty()) gAbortRequested = true;
  abortable.Set(false);
  Guarded([&] { window.SetDumping(false); });
  Guarded([&] { window.SetWritingText(strCutShort); });

  bool bWritten = false;
  Guarded([&] { bWritten = text.CloseRegDumpFile(); });
  if (!bWritten) {
    // A truncated file must not pass for a finished dump: a caller waiting
    // for the dump sees it as stopped.
    gAbortRequested = true;
    Dialogs::MsgBox(kDumpWriteError, Msg::Exclamation, "File Error");
  }

  if (gModbusErrorCount > 0 && !deviceLost())
    Dialogs::MsgBox("One or more Modbus errors were encountered during this register dump. See error log for details.",
                    Msg::Information, "Comms Error");
}
