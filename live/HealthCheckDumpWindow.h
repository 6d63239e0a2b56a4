#pragma once
#include "live/HealthCheck.h"

// The register dump window as the health check uses it.
class HealthCheckDumpWindow : public HealthCheck::DumpWindow {
 public:
  void Prepare() override;
  // A dump window that the user closed during the wait stops the run.
  bool DumpEnded() const override;
  void Hide() override;
  QString FileName() const override;
  void Release() override;
};
