#pragma once
// The unit the program is connected to, as one object: where it is reached,
// what it said about itself, and the units that answered the last sweep.
// Windows read it and listen to its signals; nothing reads a unit fact back
// from a window's label or list. All on the GUI thread.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "base/Codes.h"

class ConnectedUnit : public QObject {
  Q_OBJECT

 public:
  // The entry the responder list holds when nobody answered.
  static inline const QString kNobody = QStringLiteral("None");

  // The port of the last connection: its number (COMn) and Linux device;
  // 0 and empty when the last attempt opened none.
  int16_t PortNumber() const { return portNumber_; }
  const QString& DevicePath() const { return devicePath_; }
  void SetPort(int16_t number, const QString& devicePath);

  // The answering units of the last sweep as the responder list shows them
  // (decimal addresses, or kNobody alone), and the one selected: the slave
  // of every device operation. The first entry added to an empty list is
  // selected; an empty text when none is.
  const QStringList& Responders() const { return responders_; }
  int SelectedIndex() const { return selected_; }
  QString SelectedResponder() const;
  void ClearResponders();
  void AddResponder(const QString& entry);
  void SelectResponder(int index);
  // After the unit moved to another address: the selected entry gives way to
  // `entry`, which is then selected (the last equal entry when several are).
  void ReplaceSelectedResponder(const QString& entry);

  // The slave address and serial number every device window shows; nullopt
  // until first shown. Showing one again tells the windows again, as they
  // may have written something else meanwhile.
  std::optional<int16_t> ShownSlaveAddress() const { return slave_; }
  std::optional<int32_t> ShownSerialNumber() const { return serial_; }
  QString SlaveAddressText() const;
  QString SerialNumberText() const;
  void ShowSlaveAddress(int16_t address);
  void ShowSerialNumber(int32_t serial);
  // The serial number shown last; 0 before the first.
  int32_t SerialNumber() const { return serial_.value_or(0); }

  // What the unit said about itself. Each fact stays until the next
  // identification replaces it. Before the first, the type is 0 but neither
  // flag is set, the version is 0 and no HART board is fitted.
  int32_t UnitType() const { return probeType_.value_or(unitType_); }
  // Unit types 3 to 5.
  bool IsViscometer() const { return viscometer_; }
  // Any type but a legacy densitometer's or none: the Veltrix family.
  bool IsVeltrix() const { return veltrix_; }
  int16_t SoftwareVersion() const { return softwareVersion_; }
  // The status word's HART-board bit read at the connection, on a legacy unit.
  bool HARTBoardFitted() const { return hartBoard_; }
  // Whether the unit's second analogue output has valid PWM tables.
  bool SecondOutputTables() const { return secondOutputTables_; }
  // Whether the board configuration offers the viscosity referral: only the
  // unit type 5 viscometer has one.
  bool OffersViscosityReferral() const;

  // Whether the facts above describe a unit connected now: set once the
  // connection identified it, cleared when it goes (the port closed, nobody
  // answered, another unit was found, simulation was switched).
  bool Identified() const { return identified_; }
  // Both tell the windows that show the unit, whether or not anything
  // changed: the port state they show with it may have.
  void Identify();
  void Forget();

  // Sets the type with the flags that always travel with it.
  void SetUnitType(int32_t unitType);
  void SetSoftwareVersion(int16_t version);
  void SetHARTBoard(bool fitted);
  void SetSecondOutputTables(bool valid);

  // While one lives, UnitType() is `probeType`, so that the register map
  // admits the identity registers as for that type; the flags stay and
  // nobody is told. The type comes back however the probe ends.
  class TypeProbe {
   public:
    TypeProbe(ConnectedUnit& unit, int32_t probeType);
    ~TypeProbe();
    TypeProbe(const TypeProbe&) = delete;
    TypeProbe& operator=(const TypeProbe&) = delete;

   private:
    ConnectedUnit& unit_;
    std::optional<int32_t> saved_;
  };

  // Forgets everything without telling anyone (a fresh program state).
  void Reset();

 signals:
  // Any fact above changed.
  void Changed();
  // Identify or Forget ran: the moment the windows show the unit or none.
  void IdentificationShown();
  void RespondersChanged();
  void SlaveAddressShown();
  void SerialNumberShown();

 private:
  int16_t portNumber_ = 0;
  QString devicePath_;
  QStringList responders_;
  int selected_ = -1;
  std::optional<int16_t> slave_;
  std::optional<int32_t> serial_;
  int32_t unitType_ = kUnitTR21Standard;
  std::optional<int32_t> probeType_;
  bool viscometer_ = false;
  bool veltrix_ = false;
  int16_t softwareVersion_ = 0;
  bool hartBoard_ = false;
  bool secondOutputTables_ = false;
  bool identified_ = false;
};

ConnectedUnit& gConnectedUnit();
