#pragma once
// The shipped register map, loaded once, for the targets whose input names
// registers of a real unit.
#include <QString>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "fuzz/FuzzSupport.h"

inline void LoadShippedMap() {
  static const bool loaded = [] {
    QuietDialogs();
    gErrorLogPath.clear();
    gCommsManager().Init();
    gDatabase().Init();
    gTextManager().Init();
    if (!gDatabase().ImportDatabase(QStringLiteral(VARNEL_SOURCE_DIR "/data/database.vdb"))) __builtin_trap();
    gPortOpen = false;
    return true;
  }();
  (void)loaded;
}
