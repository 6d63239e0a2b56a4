#pragma once
// A unit of a chosen type connected either on the simulated instrument or in
// simulation mode (through the simulated-instrument chooser), with the error
// log's lines at hand: for checking that a window opens quietly for every
// unit type that can reach it.
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QPushButton>

#include "connection/FrmNormalOrFork.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

class EachUnitTest : public GuardTest {
 protected:
  // Connected to slave 1 answering as the unit type; the connection's own
  // messages forgotten.
  void ConnectAs(int32_t unitType, bool simulated) {
    if (!simulated) {
      ConnectUnit({.unitType = unitType});
      return;
    }
    gDatabase().SetSimulationMode(true);
    gSimulationMode = true;
    FrmNormalOrFork& chooser = Window<FrmNormalOrFork>();
    chooser.show();
    ChooserButton(chooser, unitType)->click();
    chooser.BtnOK->click();
    Connect(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(gConnectedUnit().Identified());
    ASSERT_EQ(gConnectedUnit().UnitType(), unitType);
    Comms().hide();
    gLastAlarmCheckTime = static_cast<float>(Clock::Timer());
    dialogs.messages.clear();
  }

  // The lines of the error log so far.
  static QStringList ErrorLogLines() {
    QFile log(gErrorLogPath);
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  // The simulated-instrument chooser's button for the unit type.
  static QRadioButton* ChooserButton(FrmNormalOrFork& chooser, int32_t unitType) {
    switch (unitType) {
      case kUnitLegacy: return chooser.btnTube;
      case kUnitTR21Standard: return chooser.btnTR21Standard;
      case kUnitTR21MediumQ: return chooser.btnTR21MQCorrected;
      case kUnitTR21MediumHighQ: return chooser.btnTR21MHQCorrected;
      case kUnitVS31Dynamic: return chooser.btnVS31Dynamic;
      case kUnitVS31Lenvara: return chooser.btnVS31Lenvara;
      case kUnitVS31Quellmont: return chooser.btnVS31Quellmont;
      default: return chooser.btnFQ11LongTine;
    }
  }
};
