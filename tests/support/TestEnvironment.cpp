#include "support/TestEnvironment.h"

#include "app/WindowHooks.h"
#include "base/Globals.h"
#include "base/ProcessEnd.h"
#include "base/Services.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/SpreadsheetApp.h"
#include "platform/com/Registry.h"
#include "windows/Windows.h"

void TestEnvironment::SetUp() {
  configDir_ = std::make_unique<QTemporaryDir>();
  qputenv("VARNEL_WINDIR", configDir_->path().toUtf8());
}

void TestEnvironment::TearDown() { configDir_.reset(); }

void IsolatedTest::SetUp() {
  savedWinDir_ = qgetenv("VARNEL_WINDIR");
  qputenv("VARNEL_WINDIR", config_.path().toUtf8());
  Paths::SetProgramDirectory(program_.path());
  ResetGlobals();
  gConnectedUnit().Reset();
  InstallWindowHooks();
}

void IsolatedTest::TearDown() {
  Windows::DestroyAll();
  Help::SetBackend(nullptr);
  ProcessEnd::SetEnder(nullptr);
  Dialogs::SetResponder(nullptr);
  com::Registry::SetProblemReporter(nullptr);
  com::Registry::ForgetProblems();
  Clock::SetSource(nullptr);
  Shell::SetOpener(nullptr);
  Spreadsheet::SetLauncher(nullptr);
  Paths::SetProgramDirectory({});
  qputenv("VARNEL_WINDIR", savedWinDir_);
  ResetGlobals();
  gConnectedUnit().Reset();
  // The globals just reset recorded who holds register pool entries (a live
  // display, a diagnostics run); their entries and pooled values go too, or
  // a later test reading through the pool sees this test's unit.
  gCommsManager().InitRegisterPool(CDatabase::kRegisterCount, {}, {});
}
