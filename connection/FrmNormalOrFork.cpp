/*
 * Shows a modal chooser of the unit that simulation answers as. Each radio button is paired with a
 * row of table_, and clicking it writes that row's identity registers into the database's
 * simulated values at once. The click also paints the side bar for the row's unit type and either
 * locks the version to Latest or unlocks it. Each show clears the choice. OK refuses to continue
 * without a choice, writes the software-version register, hides the window and shows a note.
 */
#include "connection/FrmNormalOrFork.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/Globals.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CDatabase.h"
#include "device/ConnectionSequence.h"
#include "device/UnitTypes.h"
#include "platform/Dialogs.h"
#include "platform/forms/DesignedForm.h"
#include "windows/Windows.h"

namespace {

// Marks the legacy unit's rows: it has no unit type code and no fallback marker.
constexpr int32_t kNotWritten = INT32_MIN;

// Rows holding kNotWritten skip the write, so those registers keep whatever simulated value they
// last held.
void SetSimulated(int16_t reg, int32_t value) {
  if (value != kNotWritten) gDatabase().SetSimValueDirect(reg, QVariant::fromValue<int32_t>(value));
}

}  // namespace

// Builds the model buttons and their table, the version row, OK and the side bar, then lays them
// out with the side bar to the left of the content.
FrmNormalOrFork::FrmNormalOrFork(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmNormalOrFork"));
  setWindowTitle(QStringLiteral("Simulated Instrument Type"));
  setModal(true);

  Label1 = NamedLabel(this, "Label1", QStringLiteral("Which type of device would you like to simulate?"));
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  // The group is exclusive by default, so at most one model is checked.
  models_ = new QButtonGroup(this);
  btnTube = ModelButton("btnTube", QStringLiteral("LD41/42/43/44 Densitometer"));
  btnFQ11LongTine = ModelButton("btnFQ11LongTine", QStringLiteral("FQ11 Fork Densitometer"));
  btnTR21Standard = ModelButton("btnTR21Standard", QStringLiteral("TR21 Standard Densitometer"));
  btnVS31Lenvara = ModelButton("btnVS31Lenvara", QStringLiteral("VS31 Lenvara Viscometer"));
  btnVS31Dynamic = ModelButton("btnVS31Dynamic", QStringLiteral("VS31 Dynamic Viscometer"));
  btnVS31Quellmont = ModelButton("btnVS31Quellmont", QStringLiteral("VS31 Quellmont\u00AE Viscometer"));
  // Kept for unit types 1 and 2, which are not offered.
  btnTR21MQCorrected = ModelButton("btnTR21MQCorrected", QStringLiteral("TR21 Medium Q-Corrected Densitometer"));
  btnTR21MHQCorrected =
      ModelButton("btnTR21MHQCorrected", QStringLiteral("TR21 Medium / High Q-Corrected Densitometer"));
  // Hidden buttons take no space in the layout but stay in the group and the table.
  btnTR21MQCorrected->setVisible(false);
  btnTR21MHQCorrected->setVisible(false);
  // Form_Activate unchecks this on every show, so the user must still pick a model.
  btnTube->setChecked(true);

  // Field order is button, hardware type, basic unit type, unit type code, fallback marker, serial
  // number, side-bar unit type and latestOnly. For example, the second row writes 1, 5, 6, 1 and
  // 259999, shows side-bar type 6 and unlocks the version entry. The first row writes 0, 0 and
  // 359999, skips two registers, shows type -1 and forces Latest.
  table_ = {{
      {btnTube, 0, 0, kNotWritten, kNotWritten, 359999, -1, true},
      {btnFQ11LongTine, 1, 5, 6, 1, 259999, 6, false},
      {btnTR21Standard, 1, 5, 0, 1, 289999, 0, false},
      {btnTR21MQCorrected, 1, 5, 1, 0, 289999, 1, false},
      {btnTR21MHQCorrected, 1, 5, 2, 0, 289999, 2, false},
      {btnVS31Dynamic, 1, 5, 3, 0, 299999, 3, false},
      {btnVS31Lenvara, 1, 5, 4, 0, 299999, 4, false},
      {btnVS31Quellmont, 1, 5, 5, 0, 299999, 5, false},
  }};
  // The lambda captures a copy of the row, so the click works from the values the row held at this
  // point.
  for (const Model& m : table_)
    connect(m.button, &QRadioButton::clicked, this, [this, m] { ChooseModel(m); });

  lblVersionToSimulate = NamedLabel(this, "lblVersionToSimulate", QStringLiteral("Version to simulate:"));
  btnLatest = new QCheckBox(QStringLiteral("Latest"), this);
  btnLatest->setObjectName(QStringLiteral("btnLatest"));
  btnLatest->setChecked(true);
  // Only user clicks emit clicked, so the programmatic setChecked in SetLatestVersionOnly does not
  // reach this; that is why SetLatestVersionOnly updates the controls itself.
  connect(btnLatest, &QCheckBox::clicked, this, &FrmNormalOrFork::UpdateMinorVersionControls);
  lbl1PointLegend = NamedLabel(this, "lbl1PointLegend", QStringLiteral("1."));
  txtMinorVersion = new QLineEdit(this);
  txtMinorVersion->setObjectName(QStringLiteral("txtMinorVersion"));
  // At most two digits, and digits only, so the minor version is empty or "0" to "99".
  txtMinorVersion->setMaxLength(2);
  txtMinorVersion->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtMinorVersion));
  // Wide enough for three zeros plus a 12-pixel margin.
  txtMinorVersion->setFixedWidth(txtMinorVersion->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
  lblEg = NamedLabel(this, "lblEg", QStringLiteral("(e.g., 1.09)"));
  // Latest starts checked, so the minor-version controls start disabled.
  UpdateMinorVersionControls();

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setFont(bold);
  BtnOK->setAutoDefault(false);
  connect(BtnOK, &QPushButton::clicked, this, &FrmNormalOrFork::BtnOK_Click);

  // Back and fore colours are both the button face and the caption is empty, so the bar looks
  // blank until a model is chosen.
  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setFixedWidth(25);
  barUnitType->SetProperty(com::DISPID_BACKCOLOR, static_cast<int32_t>(com::OleSystemColor(com::COLOR_BTNFACE)));
  barUnitType->SetProperty(com::DISPID_FORECOLOR, static_cast<int32_t>(com::OleSystemColor(com::COLOR_BTNFACE)));
  barUnitType->SetProperty(com::DISPID_CAPTION, QString());

  auto* version = new QHBoxLayout;
  version->addWidget(lblVersionToSimulate);
  version->addWidget(btnLatest);
  version->addWidget(lbl1PointLegend);
  version->addWidget(txtMinorVersion);
  version->addWidget(lblEg);
  version->addStretch();
  auto* content = new QVBoxLayout;
  content->addWidget(Label1);
  for (QRadioButton* b : {btnTube, btnFQ11LongTine, btnTR21Standard, btnVS31Lenvara, btnVS31Dynamic,
                          btnVS31Quellmont, btnTR21MQCorrected, btnTR21MHQCorrected})
    content->addWidget(b);
  content->addLayout(version);
  content->addWidget(BtnOK, 0, Qt::AlignHCenter);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(barUnitType);
  layout->addLayout(content);
}

QRadioButton* FrmNormalOrFork::ModelButton(const char* name, const QString& caption) {
  auto* button = new QRadioButton(caption, this);
  button->setObjectName(QLatin1String(name));
  models_->addButton(button);
  return button;
}

// The reset runs after the base show, on every show, not only the first.
void FrmNormalOrFork::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Form_Activate();
}

// Paints the side bar in the window background with no caption, unchecks every model and forces
// Latest with its checkbox locked until a model with latestOnly false is picked.
void FrmNormalOrFork::Form_Activate() {
  const QColor background = palette().color(QPalette::Window);
  kssb::SetSideBarLook(*barUnitType, background, background, QString());
  // An exclusive group cannot be emptied by unchecking.
  models_->setExclusive(false);
  for (QAbstractButton* b : models_->buttons()) b->setChecked(false);
  // Exclusivity is restored so that the user's next click checks exactly one model.
  models_->setExclusive(true);
  SetLatestVersionOnly(true);
}

// The registers are written on the click, before OK. Choosing another model overwrites them,
// except the two registers that the first row skips.
void FrmNormalOrFork::ChooseModel(const Model& m) {
  SetSimulated(IdentityRegister::HardwareType, m.hardwareType);
  SetSimulated(IdentityRegister::BasicUnitType, m.basicUnitType);
  SetSimulated(IdentityRegister::UnitType, m.unitTypeCode);
  SetSimulated(IdentityRegister::FallbackMarker, m.fallbackMarker);
  SetSimulated(IdentityRegister::SerialNumber, m.serialNumber);
  ShowSimulatedTypeOnSideBar(m.unitType);
  // true forces Latest on and locks it; false only unlocks the checkbox and leaves its state
  // alone.
  SetLatestVersionOnly(m.latestOnly);
}

void FrmNormalOrFork::ShowSimulatedTypeOnSideBar(int32_t lUnitType) {
  kssb::SetSideBarLook(*barUnitType, UnitTypeBackColor(lUnitType), UnitTypeForeColor(lUnitType),
                       UnitTypeDescription(lUnitType, true));
}

void FrmNormalOrFork::SetLatestVersionOnly(bool bLatestOnly) {
  if (bLatestOnly) btnLatest->setChecked(true);
  btnLatest->setEnabled(!bLatestOnly);
  UpdateMinorVersionControls();
}

// The "1." legend, the digits box and the example are enabled only while Latest is unchecked.
void FrmNormalOrFork::UpdateMinorVersionControls() {
  const bool enabled = !btnLatest->isChecked();
  lbl1PointLegend->setEnabled(enabled);
  txtMinorVersion->setEnabled(enabled);
  lblEg->setEnabled(enabled);
}

// Without a checked model a message is shown and the window stays open.
void FrmNormalOrFork::BtnOK_Click() {
  if (!models_->checkedButton()) {
    Dialogs::MsgBox(QStringLiteral("You must choose a device type to simulate first."), Msg::OKOnly,
                    QStringLiteral("General Error"));
    return;
  }
  // An empty box or Latest gives "SIMV9.99"; otherwise "09" gives "SIMV1.09" and "9" gives
  // "SIMV1.9".
  const QString version = txtMinorVersion->text().isEmpty() || btnLatest->isChecked()
                              ? QStringLiteral("SIMV9.99")
                              : QStringLiteral("SIMV1.") + txtMinorVersion->text();
  gDatabase().SetSimValueDirect(IdentityRegister::SoftwareVersion, version);
  // The window is hidden before the note, so the note is not shown over the chooser.
  hide();
  Dialogs::MsgBox(QStringLiteral("Note: Simulated board response simulates ONLY the Modbus communications response "
                                 "from the board, to make it look like there's an attached device. Since it emulates "
                                 "the comms, you must 'connect' first just as for the real thing. Although a touch "
                                 "of randomness is added to live values, no board -functionality- is included."),
                  Msg::Information, QStringLiteral("Simulated Board"));
}

// Window<> supplies one shared instance; exec blocks until the window is hidden or closed.
void ShowSimulatedInstrumentChooser() { Window<FrmNormalOrFork>().exec(); }
