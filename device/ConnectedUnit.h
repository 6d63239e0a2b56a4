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
  // may have written something else meanwhile. The serial number is also
  // kept in gSerialNumber.
  std::optional<int16_t> ShownSlaveAddress() const { return slave_; }
  std::optional<int32_t> ShownSerialNumber() const { return serial_; }
  QString SlaveAddressText() const;
  QString SerialNumberText() const;
  void ShowSlaveAddress(int16_t address);
  void ShowSerialNumber(int32_t serial);

  // What the connection sequence learnt of the unit; nullopt until learnt
  // for the present connection. The globals of the same facts are set
  // alongside, where the sequence has always set them.
  struct Identity {
    std::optional<int32_t> unitType;
    bool viscometer = false;
    bool veltrix = false;
    std::optional<int16_t> softwareVersion;
    std::optional<bool> hartBoard;
    // Whether the unit's second analogue output has valid PWM tables.
    std::optional<bool> secondOutputTables;
  };
  const Identity& Facts() const { return facts_; }
  // A new connection begins: the previous unit's facts go.
  void BeginConnection();
  void SetUnitType(int32_t unitType, bool viscometer, bool veltrix);
  void SetSoftwareVersion(int16_t version);
  void SetHARTBoard(bool fitted);
  void SetSecondOutputTables(bool valid);

  // Forgets everything without telling anyone (a fresh program state).
  void Reset();

 signals:
  // Any fact above changed.
  void Changed();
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
  Identity facts_;
};

ConnectedUnit& gConnectedUnit();
