#pragma once
// What the register load needs of the dump window, and the load that the
// window's "Load from file" button runs.
#include <QString>
#include <cstdint>
#include <functional>

class RegisterLoadWindow {
 public:
  virtual ~RegisterLoadWindow() = default;
  // "ABORT" while the load runs, "OK" otherwise; pressed while it reads
  // "ABORT", the button sets gAbortRequested and gDumpLoadCancelled.
  virtual void SetOkCaption(const QString& caption) = 0;
  // The red status text above the progress bar ("Loading...").
  virtual void SetWritingText(const QString& text) = 0;
  // Lets pending window events run, then advances the progress bar; step 0
  // resets it and shows it.
  virtual void UpdateProgress(int16_t step) = 0;
  virtual void HideProgress() = 0;
};

// The load of a dump file into the connected unit. The dump window calls it
// with the file name once the user has confirmed, the other tool windows are
// closed and gBusy and gLoadInProgress are set.
using RegisterLoad = std::function<void(QString& strFilespec, RegisterLoadWindow& window)>;

// Installs the load that the window runs (tests record it); an empty one
// restores LoadRegisterDump.
void InstallRegisterLoad(RegisterLoad load);
const RegisterLoad& InstalledRegisterLoad();
