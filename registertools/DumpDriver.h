#pragma once
// Writes one register dump file from the connected unit: the full output
// (formatted heading, configuration summary and every register) or the
// special list of the dump output list, then the trailer.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "registertools/RegisterGroups.h"

// The dump-cancel flag: set by the dump window's ABORT, cleared by its Dump
// button before a dump; the special list ends after the current entry.
extern bool gDumpLoadCancelled;

// What the driver needs of the dump window and the dump output list.
class DumpDriverWindow {
 public:
  virtual ~DumpDriverWindow() = default;
  // The cell format option: true for fixed-width cells, false for tabs.
  virtual bool NotepadFormat() const = 0;
  // The contents option: true for the full output, false for the special list.
  virtual bool FullOutput() const = 0;
  // The entries of the dump output list, first to last.
  virtual QStringList OutputList() const = 0;
  // Dumping: hourglass, Dump and Load disabled, OK reads "ABORT", progress
  // shown. Idle: the reverse.
  virtual void SetDumping(bool dumping) = 0;
  // Advances the progress bar (0 resets it) after letting pending window
  // events run, so a press of ABORT is taken in here.
  virtual void UpdateProgress(int16_t step) = 0;
  // The formatted configuration summary of the full output.
  virtual void DumpConfigurationSummary(const DumpProgress& progress) = 0;
  // Ends a running diagnostics before the unit is read: meanwhile they hold
  // its output averaging (register 9) at 0 and may set fix bits (register
  // 22), and a dump records the unit's own settings.
  virtual void EndDiagnostics() {}
  // The red status text above the progress bar: empty while a dump runs and
  // after a whole one; how a dump stopped early.
  virtual void SetWritingText(const QString& text) = 0;
};

// The progress steps of a full output: 13 of the summary, 512 of the registers.
inline constexpr int16_t kFullOutputSteps = 525;

// strFilespec is the complete file name; the caller has checked it and set
// gDumpInProgress. Each step is guarded: a failure inside one abandons that
// step only.
void PerformRegisterDump(QString& strFilespec, DumpDriverWindow& window);
