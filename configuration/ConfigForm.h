#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

#include "platform/forms/DesignedForm.h"
#include "platform/forms/TextColour.h"

class FormComboBox;
class QLabel;
class QLineEdit;
namespace com {
class ControlHost;
}

// The colours and controls shared by the configuration windows (their look
// and placing are DesignedForm's): editable values in blue, live values red,
// section titles green.
namespace ConfigForm {

inline const QColor kTitleGreen{0x00, 0x80, 0x00};
inline const QColor kEditableBlue{0x00, 0x00, 0xFF};
inline const QColor kLiveRed{0xFF, 0x00, 0x00};

// An option combo lying hidden over its value label at (left, top).
FormComboBox* OptionCombo(QWidget* form, const QString& name, int left, int top, int width);
// A centred entry box in blue.
QLineEdit* EntryBox(QWidget* form, const QString& name, int left, int top, int width);

// The side bar down the left edge and the slave-address and serial-number
// labels along the top of a device window. A window that keeps all five as
// its own controls derives from it.
struct DeviceHeader {
  com::ControlHost* barUnitType;
  QLabel* Label4;
  QLabel* LblSlave;
  QLabel* Label3;
  QLabel* LblSerial;
};
DeviceHeader BuildDeviceHeader(QWidget* form, int clientHeight);

}  // namespace ConfigForm
