#pragma once

// Whether the main window shows Window > Board configuration > Viscosity
// referral for the connected unit. The board configuration window's
// viscosity-referral group, and everything else that follows that menu item,
// ask this one rule.
bool RefViscosityMenuVisible();
