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
#include "windows/DeviceLost.h"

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

// "9, 140, 202"; past `limit` numbers the rest are counted.
QString RegisterNumbers(const std::vector<int16_t>& regs, size_t limit) {
  QStringList numbers;
  for (size_t i = 0; i < regs.size() && i < limit; ++i) numbers << QString::number(regs[i]);
  QString text = numbers.join(QStringLiteral(", "));
  if (regs.size() > limit) text += QStringLiteral(" and %1 more").arg(regs.size() - limit);
  return text;
}

// A message box stays readable; the file names every register.
constexpr size_t kRegistersInMessage = 20;

}  // namespace

void PerformRegisterDump(QString& strFilespec, DumpDriverWindow& window) {
  // Before the file: a dump that could read nothing leaves the old one in place.
  if (StoppedForLostDevice()) {
    gAbortRequested = true;  // a caller waiting for the dump sees it stopped
    return;
  }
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
  // Every register's value counts: one whose shape an owed reply holds waits for it.
  const CCommsManager::PatientReads patient(gCommsManager());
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
      // A register the user's stop cut off has no line: the dump ends at it.
      if (text.RegisterStoppedAt() >= 0) {
        strCutShort = stopped(QStringLiteral("at register ") + QString::number(text.RegisterStoppedAt()));
        break;
      }
      if (gDumpLoadCancelled) {
        if (i + 1 < entries.size()) strCutShort = stopped(QStringLiteral("before \"%1\"").arg(entries[i + 1]));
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
    // A register the user's stop cut off has no line and ends the dump (also
    // a stop without ABORT, the error window's Abort).
    const auto cutOff = [&text] { return text.RegisterStoppedAt() >= 0; };
    const DumpProgress rawProgress{[&] {
                                     ++registersDone;
                                     window.UpdateProgress(1);
                                   },
                                   [&] { return progress.Cancelled() || cutOff(); }};
    Guarded([&] { DumpAllRegisters(rawProgress); });
    if (registersDone < CDatabase::kRegisterCount || cutOff()) {
      // A read that found the device gone, or that the stop cut off, names
      // its own register: its line holds no value.
      int at = registersDone;
      if (deviceLost() && text.RegisterLostAt() >= 0)
        at = text.RegisterLostAt();
      else if (cutOff())
        at = text.RegisterStoppedAt();
      const QString where = QStringLiteral("at register ") + QString::number(at);
      strCutShort = gDumpLoadCancelled || cutOff() ? stopped(where) : RegisterDumpFailed(where);
    }
  }
  if (strCutShort.isEmpty()) {
    Guarded([&] { patient.FreeLoneLength(); });
    Guarded([&] { text.AddRawTextToRegDump(kRegisterDumpTrailer, true); });
  } else {
    Guarded([&] { text.AddRawTextToRegDump(RegisterDumpCutShortLine(strCutShort), true); });
  }
  // Registers the unit has but did not answer for hold "<Reg read exception>"
  // as a missing one would: the end of the file and the closing box name them.
  const std::vector<int16_t> unread = text.UnreadRegisters();
  if (!unread.empty())
    Guarded([&] {
      text.AddRawTextToRegDump(
          RegisterDumpNotReadLine(RegisterDumpUnreadText(RegisterNumbers(unread, unread.size()), unread.size() > 1)),
          true);
    });
  const std::vector<int16_t> summaryUnread = text.SummaryUnreadRegisters();
  if (!summaryUnread.empty())
    Guarded([&] {
      text.AddRawTextToRegDump(RegisterDumpNotReadLine(RegisterDumpSummaryUnreadText(
                                   RegisterNumbers(summaryUnread, summaryUnread.size()), summaryUnread.size() > 1)),
                               true);
    });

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

  if ((gModbusErrorCount > 0 || !unread.empty() || !summaryUnread.empty()) && !deviceLost()) {
    QString message = QStringLiteral(
        "One or more Modbus errors were encountered during this register dump. See error log for details.");
    if (!unread.empty())
      message += QStringLiteral("\n\n") +
                 RegisterDumpUnreadText(RegisterNumbers(unread, kRegistersInMessage), unread.size() > 1);
    if (!summaryUnread.empty())
      message +=
          QStringLiteral("\n\n") +
          RegisterDumpSummaryUnreadText(RegisterNumbers(summaryUnread, kRegistersInMessage), summaryUnread.size() > 1);
    Dialogs::MsgBox(message, Msg::Information, "Comms Error");
  }
}
