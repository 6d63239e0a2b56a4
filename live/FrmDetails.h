#pragma once
#include <QWidget>

#include "live/TransducerDetails.h"

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The transducer details window "Transducer Details": the identity of the
// connected unit, one row a value, filled by ReadTransducerDetails.
class FrmDetails : public QWidget {
  Q_OBJECT

 public:
  explicit FrmDetails(QWidget* parent = nullptr);

  // Fits the rows to the connected unit without reading a value.
  void UpdateState();
  // The focus on OK (the window just shown, before its values are read).
  void FocusOk();
  // The value label of a field.
  QLabel* ValueLabel(TransducerDetails::Field field) const;

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* Label1;
  QLabel* LblSlave;
  QLabel* Label2;
  QLabel* LblSerial;
  QLabel* Label3;
  QLabel* LblType;
  QLabel* lblFullPartNumLegend;
  QLabel* lblFullPartNum;
  QLabel* Label4;
  QLabel* LblFirstCal;
  QLabel* Label5;
  QLabel* LblLastCal;
  QLabel* Label7;
  QLabel* LblSoftVer;
  QLabel* Label8;
  QLabel* LblSoftwareType;
  QLabel* Label6;
  QLabel* LblHardwareType;
  QLabel* LblHARTAddressLegend;
  QLabel* LblHARTAddress;
  QLabel* LblHARTAssemblyLegend;
  QLabel* LblHARTAssembly;
  QPushButton* BtnOK;

 private:
  void BtnOK_Click();
  // The shown rows one under the other, OK below them.
  void ArrangeRows();
};

// Fills the shown window value by value from the device, with the hourglass
// and the window disabled meanwhile; a stop request ends it with a message
// and hides the window.
void ReadTransducerDetails();
