/*
 * Builds the controls every configuration window shares: a hidden blue option combo that sits over
 * a value label, a centred blue entry box, and the device header made of the side bar plus the
 * slave and serial labels, each positioned by name through Place.
 */
#include "configuration/ConfigForm.h"

#include <QLabel>
#include <QLineEdit>

#include "controls/sidebar/SideBarHost.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/FormComboBox.h"
#include "windows/UnitHeader.h"

namespace ConfigForm {

FormComboBox* OptionCombo(QWidget* form, const QString& name, int left, int top, int width) {
  // Raised 30 above the given top so its 315-high field covers the label beneath; it stays hidden
  // until shown.
  auto* combo = Place(new FormComboBox(form), name, left, top - 30, width, 315);
  SetTextColour(combo, kEditableBlue);
  combo->hide();
  return combo;
}

QLineEdit* EntryBox(QWidget* form, const QString& name, int left, int top, int width) {
  auto* box = Place(new QLineEdit(form), name, left, top, width, 285);
  box->setAlignment(Qt::AlignCenter);
  SetTextColour(box, kEditableBlue);
  return box;
}

DeviceHeader BuildDeviceHeader(QWidget* form, int clientHeight) {
  constexpr int kSideBarWidth = 375;
  auto label = [form](const char* name, const QString& text, int left, int width) {
    return Place(new QLabel(text, form), QLatin1String(name), left, 90, width, 255);
  };
  DeviceHeader header;
  header.barUnitType = kssb::CreateSideBar(form);
  header.barUnitType->setObjectName(QStringLiteral("barUnitType"));
  header.barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, clientHeight));
  header.Label4 = label("Label4", QStringLiteral("Slave address: "), 480, 1560);
  header.LblSlave = label("LblSlave", QString(), 2040, 600);
  header.Label3 = label("Label3", QStringLiteral("Serial Number: "), 2880, 1620);
  header.LblSerial = label("LblSerial", QString(), 4500, 1200);
  // Both value labels are created empty; this call fills them for the connected unit.
  ShowConnectedUnitIn(header.LblSlave, header.LblSerial);
  return header;
}

}  // namespace ConfigForm
