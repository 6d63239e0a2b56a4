#pragma once
// The connection window, the shipped register database and the comms manager
// on a simulated instrument reached through an in-process line on a fake
// clock: sweeps and connections run without real waiting.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "connection/FrmComms.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "platform/com/ControlHost.h"
#include "platform/com/OleColor.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedDatabase.h"
#include "support/SimSerialLink.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

// A side bar's look as its stock properties hold it.
struct BarLook {
  QColor back;
  QColor fore;
  QString caption;
  explicit BarLook(com::ControlHost& bar) {
    com::TranslateColor(static_cast<com::OLE_COLOR>(bar.Property(com::DISPID_BACKCOLOR).AsI4()), &back);
    com::TranslateColor(static_cast<com::OLE_COLOR>(bar.Property(com::DISPID_FORECOLOR).AsI4()), &fore);
    bar.Property(com::DISPID_CAPTION).ToText(&caption);
  }
};

// The connection window worked as the user works it.
struct ConnectionWindowSteps {
  static FrmComms& Comms() { return Window<FrmComms>(); }
  static FrmVNLmain& Main() { return Window<FrmVNLmain>(); }

  // Connect pressed on a port with the given range.
  static void Connect(const QString& from, const QString& to, int port = 1) {
    Comms().BtnCOM[port - 1]->setChecked(true);
    Comms().TxtFrom->setText(from);
    Comms().TxtTo->setText(to);
    Comms().BtnConnect->click();
  }

  // The responders' list as it reads.
  static QStringList Responders() {
    QStringList items;
    for (int i = 0; i < Comms().CmbResponses->count(); ++i) items << Comms().CmbResponses->itemText(i);
    return items;
  }
};

class ConnectionTest : public IsolatedTest, protected ConnectionWindowSteps {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    gCommsManager().Init();
    gCommsManager().SetControlProvider([this] { return &link; });
  }
  void TearDown() override {
    gCommsManager().ClosePort();
    gCommsManager().SetControlProvider(nullptr);
    gDatabase().Init();
    IsolatedTest::TearDown();
  }

  // A unit at the address, answering as the given type.
  void AddUnit(uint8_t address, InstrumentSim::Identity identity = {}, bool registers32 = true,
               bool littleEndian = false) {
    sim.AddSlave(address, registers32, littleEndian);
    sim.SetIdentity(address, identity);
  }

  // The slave addresses that requests went to, each once, in first-seen order.
  QList<int> AddressedSlaves() const {
    QList<int> slaves;
    for (const QByteArray& r : sim.Requests())
      if (!r.isEmpty() && !slaves.contains(static_cast<uint8_t>(r[0]))) slaves << static_cast<uint8_t>(r[0]);
    return slaves;
  }

  ScriptedDialogs dialogs;
  // Each clock reading moves time on, so the sweep's pauses end at once.
  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 250};
  InstrumentSim sim;
  SimSerialLink link{sim, clock};
};
