#pragma once
// The control-lookup entry: every live serial-port control names itself under
// HKEY_CURRENT_USER\Software\KestaneLtd\KSControls\ControlLookup by its handle
// written as "%08X". Failures to write are ignored.
#include <QString>
#include <cstdint>

namespace kssc {

extern const char kControlLookupKey[];

QString ControlLookupName(int32_t handle);
void WriteControlLookup(int32_t handle, const QString& text);
void ClearControlLookup(int32_t handle);
// True when the value named by `handle` holds exactly `text`.
bool IsControlOfClass(int32_t handle, const QString& text);

}  // namespace kssc
