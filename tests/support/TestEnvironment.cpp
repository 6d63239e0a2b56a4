#include "support/TestEnvironment.h"

#include "app/WindowHooks.h"
#include "base/Globals.h"
#include "base/ProcessEnd.h"
#include "base/Windows.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/SpreadsheetApp.h"
#include "platform/com/Registry.h"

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
}
