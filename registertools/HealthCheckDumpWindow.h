#pragma once
#include "registertools/HealthCheckDump.h"

// The register dump window as the health check uses it.
class HealthCheckDumpWindow : public HealthCheck::DumpWindow {
 public:
  void Prepare() override;
  // A dump window that the user closed or put away with its OK before a
  // dump was made stops the run.
  bool DumpEnded() const override;
  void Hide() override;
  QString FileName() const override;
  void Release() override;

 private:
  int dumpsBefore_ = 0;
};
