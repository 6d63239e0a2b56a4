#include "windows/MainMenuRules.h"

#include "base/Globals.h"

bool RefViscosityMenuVisible() { return gIsViscometer && gUnitType != 3 && gUnitType != 4; }
