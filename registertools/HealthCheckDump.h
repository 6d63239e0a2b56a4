#pragma once
#include <QString>

namespace HealthCheck {

// What the health check's run needs of the register dump window.
class DumpWindow {
 public:
  virtual ~DumpWindow() = default;
  // Fits the window to a health-check dump (no load, full output chosen) and
  // shows it with the focus on the file name.
  virtual void Prepare() = 0;
  // A dump made through the window since Prepare has ended.
  virtual bool DumpEnded() const = 0;
  virtual void Hide() = 0;
  virtual QString FileName() const = 0;
  // Load enabled again and OK reading "OK", whatever the run did.
  virtual void Release() = 0;
};

}  // namespace HealthCheck
