/*
 * Carries out the dump and load window's checks and actions as free functions that the window
 * calls. These cover the name check when the box is left, the questions before Dump and Load, and
 * running either with its progress flag set. They also cover the OK or ABORT press and fitting the
 * window to a health check and to the unit type. A load goes through a replaceable RegisterLoad
 * slot and falls back to LoadRegisterDump while the slot is empty.
 */
#include "registertools/DumpLoadCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QFileInfo>

#include "base/Codes.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"
#include "registertools/RegisterLoad.h"

namespace {

const QString kAbortCaption = QStringLiteral("ABORT");

bool RefuseEmptyName(const QString& name) {
  if (!name.isEmpty()) return false;
  Dialogs::MsgBox("You must supply a filename.", Msg::Exclamation, "General Error");
  return true;
}

// A function-local static, so there is one slot for the whole program, filled by
// InstallRegisterLoad; while it is empty, InstalledRegisterLoad returns the default that calls
// LoadRegisterDump.
RegisterLoad& LoadSlot() {
  static RegisterLoad load;
  return load;
}

}  // namespace

void InstallRegisterLoad(RegisterLoad load) { LoadSlot() = std::move(load); }

const RegisterLoad& InstalledRegisterLoad() {
  static const RegisterLoad registerLoad = [](QString& strFilespec, RegisterLoadWindow& window) {
    LoadRegisterDump(strFilespec, window);
  };
  return LoadSlot() ? LoadSlot() : registerLoad;
}

QString WithDefaultExtension(const QString& name) {
  // A "." in a folder's name does not give the file an extension.
  const QString file = name.mid(name.lastIndexOf(u'/') + 1);
  return file.contains(u'.') ? name : name + QStringLiteral(".TXT");
}

bool IsUsableFilename(const QString& name) {
  QFile file(name);
  // A folder, a device or a pipe is no dump file; opening a pipe would block.
  if (const QFileInfo info(name); info.exists() && !info.isFile()) return false;
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) return false;
    file.close();
    return true;
  }
  // NewOnly fails if a file of that name now exists. The probe file is created and then removed,
  // and the result is whether that removal succeeded, so an undeletable probe counts as unusable.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  file.close();
  return file.remove();
}

bool CheckFilenameOnLeave(QString& name) {
  // Every skipped case accepts the name unchanged, so no extension is added and no box appears.
  if (gLoadInProgress || gDumpInProgress || name.isEmpty() || gEntryHandled) return true;
  name = WithDefaultExtension(name);
  if (IsUsableFilename(name)) return true;
  Dialogs::MsgBox(
      "The pathname is invalid or the directory is read-only. Leave the box blank to stop checking the filename.",
      Msg::Exclamation, "General Error");
  return false;
}

bool DumpToFile(QString& name, DumpDriverWindow& window) {
  if (RefuseEmptyName(name)) return false;
  if (Auxlib::FileExists(name) &&
      Dialogs::MsgBox(name + " already exists. Overwrite?", Msg::YesNo | Msg::Exclamation, "WARNING!") == Msg::No)
    return false;
  // gDumpInProgress is set for the whole dump, as PerformRegisterDump expects, so
  // CheckFilenameOnLeave accepts any name while it runs.
  const FlagGuard dumping(gDumpInProgress);
  // Cleared before the run, so an ABORT left over from an earlier dump or load does not end this
  // one at once.
  gDumpLoadCancelled = false;
  PerformRegisterDump(name, window);
  return true;
}

bool ConfirmLoad(const QString& name, bool& go) {
  go = false;
  if (RefuseEmptyName(name)) return false;
  // Any answer other than No counts as yes.
  go = Dialogs::MsgBox("Loading data from disk will load EVERYTHING from 'Raw Register Dump' onwards. Are you sure?",
                       Msg::YesNo | Msg::Exclamation) != Msg::No;
  return true;
}

void LoadFromFile(QString& name, RegisterLoadWindow& window) {
  const BusyGuard busy;
  const FlagGuard loading(gLoadInProgress);
  gDumpLoadCancelled = false;
  InstalledRegisterLoad()(name, window);
}

bool OkPressed(const QString& caption) {
  // Only the exact caption "ABORT" counts, which SetDumping puts on the button while a dump runs.
  if (caption == kAbortCaption) {
    gAbortRequested = true;
    gDumpLoadCancelled = true;
    return false;
  }
  gAbortRequested = false;
  return true;
}

DumpLoadState DecideDumpLoadState(bool bForHealthCheck, int32_t unitType) {
  const bool dynamic = unitType == kUnitVS31Dynamic;
  // A health check disables the load frame. A dynamic unit hides the special-list controls and
  // forces the full output, and every other unit keeps the list controls and the current choice.
  return {!bForHealthCheck, !dynamic, dynamic};
}
