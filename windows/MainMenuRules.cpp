/*
 * Ties the viscosity-referral menu to the connected unit's own offer.
 */
#include "windows/MainMenuRules.h"

#include "device/ConnectedUnit.h"

bool RefViscosityMenuVisible() { return gConnectedUnit().OffersViscosityReferral(); }
