#pragma once

// Whether the main window shows Window > Board configuration > Viscosity
// referral: when the connected unit offers it, the rule every other place
// that offers the viscosity referral asks too.
bool RefViscosityMenuVisible();
