#pragma once
// Loads the raw part of a register dump file into the connected unit: every
// line is checked before anything is written; then the registers are written
// in a fixed order (3, 4, 5, 8, 26 and 421 first, the rest ascending with
// the write-protected banks left alone, register 49 last followed by the
// board's 10 s reset), with progress and ABORT on the dump window.
#include <QString>
#include <cstdint>

// What the load needs of the dump window.
class RegisterLoadWindow {
 public:
  virtual ~RegisterLoadWindow() = default;
  // Loading: OK reads "ABORT" (its press sets gAbortRequested and
  // gDumpLoadCancelled). Idle: it reads "OK".
  virtual void SetLoading(bool loading) = 0;
  // The status text above the progress bar.
  virtual void SetStatus(const QString& text) = 0;
  // Advances the progress bar (0 resets and shows it) after letting pending
  // window events run, so a press of ABORT is taken in here.
  virtual void UpdateProgress(int16_t step) = 0;
  virtual void HideProgress() = 0;
  // The board-reset notice (message, title): returns when the user closes
  // it or after 10 s; window events run meanwhile.
  virtual void ShowNotice(const QString& message, const QString& title) = 0;
};

// The caller has asked for confirmation, set gBusy and gLoadInProgress and
// cleared gDumpLoadCancelled.
void LoadRegisterDump(const QString& strFilespec, RegisterLoadWindow& window);
