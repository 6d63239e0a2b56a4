#include "connection/FrmComms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "connection/AutoDetectDevices.h"
#include "connection/FrmAutoDetecting.h"
#include "controls/serialport/KSSerialCommsIds.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "device/DispatchSerialLink.h"
#include "platform/Dialogs.h"
#include "platform/PaintNow.h"
#include "platform/SerialPorts.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/TextColour.h"
#include "windows/MainWindow.h"
#include "windows/SideBars.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

const QString kNoConnection = QStringLiteral("(No connection)");

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

// A range box: at most three characters, digits only (editing keys still work).
QLineEdit* RangeBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(QStringLiteral("1"), parent);
  box->setObjectName(QLatin1String(name));
  box->setMaxLength(3);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
  SetTextColour(box, QColor(0, 0, 255));
  return box;
}

void SetComPortLabel(const QString& text) {
  if (MainWindow* main = MainWindow::Get()) main->ShowComPortCaption(text);
}

// The classic text, then the Linux device and the system's reason, in the
// message and in the error log alike.
void ReportPortNotOpened(int16_t port) {
  const QString text = QStringLiteral("Unable to open port - it may already be in use, or not present.");
  const QString reason = SerialPorts::OpenFailure(SerialPorts::DevicePath(QStringLiteral("COM%1").arg(port)));
  LogError(text);
  LogError(reason);
  Dialogs::MsgBox(text + QStringLiteral("\r\n") + reason, Msg::Critical, QStringLiteral("Communications Error"));
}

}  // namespace

FrmComms::FrmComms(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmComms"));
  setWindowTitle(QStringLiteral("Communications"));
  CentreOnMainAtFirstShowing(this);

  Frame1 = new QGroupBox(QStringLiteral("Port"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* ports = new QGridLayout(Frame1);
  for (int i = 0; i < kPorts; ++i) {
    BtnCOM[i] = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), Frame1);
    BtnCOM[i]->setObjectName(QStringLiteral("BtnCOM_%1").arg(i));
    ports->addWidget(BtnCOM[i], i % 4, i / 4);
  }
  BtnCOM[kPorts - 1]->setChecked(true);

  BtnConnect = NamedButton(this, "BtnConnect", QStringLiteral("Connect"));
  BtnReset = NamedButton(this, "BtnReset", QStringLiteral("Reset"));
  BtnOK = NamedButton(this, "BtnOK", QStringLiteral("OK"));
  Label2 = NamedLabel(this, "Label2", QStringLiteral("Auto-detect boards"));
  LblFrom = NamedLabel(this, "LblFrom", QStringLiteral("From address:"));
  TxtFrom = RangeBox(this, "TxtFrom");
  LblTo = NamedLabel(this, "LblTo", QStringLiteral("To address:"));
  TxtTo = RangeBox(this, "TxtTo");
  Label1 = NamedLabel(this, "Label1", QStringLiteral("Default:"));
  CmbResponses = new QComboBox(this);
  CmbResponses->setObjectName(QStringLiteral("CmbResponses"));
  CmbResponses->setEditable(false);
  SetTextColour(CmbResponses, QColor(0, 0, 255));
  LblResponses = NamedLabel(this, "LblResponses", QStringLiteral("Responses:"));
  LblTotal = NamedLabel(this, "LblTotal", QString());
  SetTextColour(LblTotal, QColor(255, 0, 0));

  auto* range = new QGridLayout;
  range->addWidget(Label2, 0, 0, 1, 2);
  range->addWidget(LblFrom, 1, 0);
  range->addWidget(TxtFrom, 1, 1);
  range->addWidget(LblTo, 2, 0);
  range->addWidget(TxtTo, 2, 1);
  range->addWidget(Label1, 3, 0, 1, 2);
  range->addWidget(CmbResponses, 4, 0, 1, 2);
  range->addWidget(LblResponses, 5, 0);
  range->addWidget(LblTotal, 5, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BtnConnect);
  buttons->addWidget(BtnReset);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Frame1);
  layout->addLayout(range);
  layout->addLayout(buttons);
  setFixedSize(sizeHint());

  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(BtnConnect, &QPushButton::clicked, this, &FrmComms::BtnConnect_Click);
  connect(BtnReset, &QPushButton::clicked, this, &FrmComms::BtnReset_Click);
  connect(BtnOK, &QPushButton::clicked, this, &QWidget::hide);
  // A choice by the user, also of the entry already shown; choices made by
  // code call the handler themselves where they mean it to run.
  connect(CmbResponses, &QComboBox::activated, this, &FrmComms::CmbResponses_Click);
  // The list shows the connected unit's responders; the user's choice selects one.
  ShowResponders();
  connect(&gConnectedUnit(), &ConnectedUnit::RespondersChanged, this, &FrmComms::ShowResponders);
  connect(CmbResponses, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showingResponders_) gConnectedUnit().SelectResponder(index);
  });
}

void FrmComms::ShowResponders() {
  QScopedValueRollback<bool> showing(showingResponders_, true);
  const ConnectedUnit& unit = gConnectedUnit();
  QStringList items;
  for (int i = 0; i < CmbResponses->count(); ++i) items << CmbResponses->itemText(i);
  if (items != unit.Responders()) {
    CmbResponses->clear();
    CmbResponses->addItems(unit.Responders());
  }
  CmbResponses->setCurrentIndex(unit.SelectedIndex());
}

void FrmComms::ApplySweep(const SweepProgress& progress) {
  if (progress.step == SweepProgress::Step::Answered) {
    LblTotal->setText(QString::number(progress.found));
    LblTotal->repaint();
  } else if (progress.step == SweepProgress::Step::NobodyAfterAll) {
    LblTotal->clear();
  }
}

void FrmComms::FocusPortButton(int index) {
  if (index >= 0 && index < kPorts) BtnCOM[static_cast<size_t>(index)]->setFocus();
}

void FrmComms::FocusResponders() { CmbResponses->setFocus(); }

FrmComms::~FrmComms() = default;

SerialLink* FrmComms::SerialControl() {
  if (!link_) {
    KSSerialComms = new com::ControlHost(this);
    KSSerialComms->setObjectName(QStringLiteral("KSSerialComms"));
    KSSerialComms->hide();
    // When the control cannot be created every call on it fails, which the
    // comms manager reports as a port that does not open.
    KSSerialComms->Create(kssc::kClsid, QString::fromLatin1(kssc::kModuleFile));
    link_ = std::make_unique<DispatchSerialLink>(KSSerialComms->Control());
  }
  return link_.get();
}

void InstallConnectionWindowControl() {
  gCommsManager().SetControlProvider([] { return Window<FrmComms>().SerialControl(); });
}

void FrmComms::closeEvent(QCloseEvent* event) {
  // The window hosts the port's control: closing it must not take the open
  // port with it, so the title bar only hides it, like OK.
  event->ignore();
  hide();
}

void FrmComms::SetSweepControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{BtnConnect, BtnReset, Frame1, TxtFrom, TxtTo, CmbResponses})
    w->setEnabled(enabled);
}

void FrmComms::BtnReset_Click() {
  const int index = chosenPort_ - 1;
  if (index >= 0 && index < kPorts) BtnCOM[index]->setChecked(true);
}

void FrmComms::CmbResponses_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  HideOtherForms(QStringLiteral("Comms"));
  ConnectToSelectedSlave();
}

void FrmComms::ShowNoConnection() {
  HideOtherForms(QStringLiteral("Comms"));
  SetComPortLabel(kNoConnection);
  gConnectedUnit().Forget();
}

bool FrmComms::Sweep() {
  if (TxtFrom->text().isEmpty()) TxtFrom->setText(QStringLiteral("1"));
  if (TxtTo->text().isEmpty()) TxtTo->setText(QStringLiteral("3"));
  const SweepRangeCheck check = CheckSweepRange(TxtFrom->text(), TxtTo->text());
  if (!check.range) {
    (check.fault == SweepRangeBox::From ? TxtFrom : TxtTo)->setFocus();
    return false;
  }
  // Only Cancel acts while the sweep runs, however it ends.
  struct SweepControlsOff {
    FrmComms& window;
    explicit SweepControlsOff(FrmComms& w) : window(w) { window.SetSweepControlsEnabled(false); }
    ~SweepControlsOff() { window.SetSweepControlsEnabled(true); }
  } controlsOff(*this);
  AutoDetectDevices(*check.range, [this](const SweepProgress& progress) {
    switch (progress.step) {
      case SweepProgress::Step::Answered:
      case SweepProgress::Step::NobodyAfterAll: ApplySweep(progress); break;
      case SweepProgress::Step::Ended:
        if (FrmAutoDetecting* w = ExistingWindow<FrmAutoDetecting>()) w->hide();
        break;
      default:
        // Asked for afresh at each step: the user may close the progress
        // window from its title bar while window events run.
        Window<FrmAutoDetecting>().ApplySweep(progress);
        break;
    }
  });
  return true;
}

void FrmComms::BtnConnect_Click() {
  // The pointer comes back however the connection ends.
  HourglassGuard hourglass;
  CCommsManager& comms = gCommsManager();
  // Before the port closes: the diagnostics that this ends write their last
  // registers to the unit still connected.
  HideOtherForms(QStringLiteral("Comms"));
  if (comms.IsPortOpen()) comms.ClosePort();
  SetComPortLabel(kNoConnection);
  for (int i = 0; i < kPorts; ++i)
    if (BtnCOM[i]->isChecked()) chosenPort_ = static_cast<int16_t>(i + 1);
  if (!comms.OpenPort(chosenPort_)) {
    ReportPortNotOpened(chosenPort_);
    ShowNoConnection();
    return;
  }
  SetComPortLabel(QStringLiteral("(COM") + QChar(48 + chosenPort_) + QStringLiteral(")"));
  LblTotal->clear();
  gConnectedUnit().ClearResponders();

  if (!Sweep()) {
    // A range error: nobody was asked, so nothing is connected.
    comms.ClosePort();
    ShowNoConnection();
    return;
  }
  if (!comms.IsOnline()) {
    ShowNoConnection();
    return;
  }
  // Both windows come back enabled however the sequence ends.
  MainWindow* mainWindow = MainWindow::Get();
  QWidget* main = mainWindow ? mainWindow->Widget() : nullptr;
  struct WindowsEnabled {
    QPointer<QWidget> a, b;
    ~WindowsEnabled() {
      if (a) a->setEnabled(true);
      if (b) b->setEnabled(true);
    }
  } enabledAgain{main, this};
  if (main) main->setEnabled(false);
  setEnabled(false);
  // Both seen whole before the sequence blocks the program.
  if (main) ShowAndPaintNow(main);
  ShowAndPaintNow(this);
  ConnectToSelectedSlave();
  gLastBaseboardStatus = 0;
}
