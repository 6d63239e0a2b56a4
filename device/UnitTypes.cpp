/*
 * Maps a unit-type code to its long or short name and its side-bar back and fore colours, all from
 * one fixed table. Each public function goes through find, so an unknown code gets the first
 * entry's values and every call returns something.
 */
#include "device/UnitTypes.h"

#include <array>

#include "base/Codes.h"

namespace {

struct UnitType {
  int32_t code;
  const char* longName;  // UTF-8
  const char* shortName;
  QColor back;
  QColor fore;
};

// The first entry is the fallback for unknown codes, so it must stay first. The names are UTF-8,
// and UnitTypeDescription decodes them with fromUtf8.
const std::array<UnitType, 9> kUnitTypes = {{
    {kUnitNone, "VS31 Quellmont\u00AE Digital Viscometer", "VS31 Quellmont\u00AE", QColor(255, 255, 255),
     QColor(255, 255, 255)},
    {kUnitLegacy, "LD41/42/43/44 Densitometer", "LD41/42/43/44 Densitometer", QColor(255, 255, 0), QColor(0, 0, 0)},
    {kUnitTR21Standard, "TR21 Standard Densitometer", "TR21 Standard Densitometer",
     QColor(0, 0, 111), QColor(255, 255, 255)},
    {kUnitTR21MediumQ, "TR21 Medium Q-Corrected Densitometer", "TR21 M Q Densitometer",
     QColor(0, 0, 159), QColor(255, 255, 255)},
    {kUnitTR21MediumHighQ, "TR21 Medium / High Q-Corrected Densitometer", "TR21 M/H Q Densitometer",
     QColor(0, 0, 207), QColor(255, 255, 255)},
    {kUnitVS31Dynamic, "VS31 Dynamic Digital Viscometer", "VS31 Dynamic Viscometer",
     QColor(0, 159, 0), QColor(255, 255, 255)},
    {kUnitVS31Lenvara, "VS31 Lenvara Digital Viscometer", "VS31 Lenvara Viscometer",
     QColor(0, 0, 255), QColor(255, 255, 255)},
    {kUnitVS31Quellmont, "VS31 Quellmont\u00AE Digital Viscometer", "VS31 Quellmont\u00AE Viscometer",
     QColor(0, 255, 0), QColor(0, 0, 0)},
    {kUnitFQ11, "FQ11 Long-Tine Fork Densitometer", "FQ11 Fork Densitometer", QColor(192, 192, 0), QColor(0, 0, 0)},
}};

// A linear scan of the nine entries; if a code appeared twice, the earlier entry would win.
const UnitType& find(int32_t code) {
  for (const UnitType& u : kUnitTypes)
    if (u.code == code) return u;
  return kUnitTypes[0];
}

}  // namespace

QString UnitTypeDescription(int32_t lUnitType, bool bShort) {
  const UnitType& u = find(lUnitType);
  return QString::fromUtf8(bShort ? u.shortName : u.longName);
}

QColor UnitTypeBackColor(int32_t lUnitType) { return find(lUnitType).back; }

QColor UnitTypeForeColor(int32_t lUnitType) { return find(lUnitType).fore; }
