#pragma once
#include <QString>
#include <functional>

#include "app/Launcher.h"

// The commands of the main window's launcher pictures and of its Window and
// Tools menus that open, bring forward or close tool windows. Before a
// command may talk to the device it runs the opening guard: nothing while the
// switch into simulation runs, the alarm check, the device-changed check and
// a valid slave address, each command with the steps it needs.

namespace ToolWindowCommands {

// Device operations of the tool windows that the commands start. Members left
// empty do nothing; tests record them.
struct Operations {
  std::function<void()> ReadBoardConfiguration;
  std::function<void()> ReadTransducerDetails;
  std::function<void()> PerformHealthCheck;
};
void SetOperations(Operations operations);
// The windows' own operations, which the commands run unless tests set others.
Operations DefaultOperations();

// Connects the main window's launcher and menu commands to the ones here.
void Install();

// A launcher command (the exit command is the main window's own).
void Run(LauncherCommand command);
// A Window or Tools menu item, by its control name ("MnuAlarms").
void RunMenuItem(const QString& menuItem);

}  // namespace ToolWindowCommands

// The launcher pictures (their labels and Window menu items lead here too).
void picCommunications_Click();
void picBoardConfiguration_Click();
void picDataLogging_Click();
void picDiagnostics_Click();
void picTransducerDetails_Click();
void picRegisterDumpLoad_Click();

// Window menu.
void MnuComms_Click();
void MnuDensReferral_Click();
void MnuAlarms_Click();
void MnuSpecial_Click();
void MnuRefViscosity_Click();
void MnuLive_Click();
void MnuDiags_Click();
void MnuStatus_Click();
void MnuWorking_Click();
void MnuVerify_Click();
void MnuDetails_Click();
void MnuRegDL_Click();
void MnuCloseAll_Click();

// Tools menu.
void MnuHealth_Click();
void MnuRegRW_Click();
void MnuDirect_Click();
