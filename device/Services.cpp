/*
 * Gives the program one database, one comms manager and one text manager, each made on first use
 * and kept.
 */
#include "base/Services.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"

CDatabase& gDatabase() {
  static CDatabase instance;
  return instance;
}

CCommsManager& gCommsManager() {
  static CCommsManager instance;
  return instance;
}

CTextManager& gTextManager() {
  static CTextManager instance;
  return instance;
}
