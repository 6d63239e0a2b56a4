/*
 * Builds the API Referral window in twips and wires its product list, three reference options and
 * four number boxes to the ProductReferral logic. A product choice shows preset K0 and K1 where
 * the product has them, and writes the choice unless code made it. Each number box commits through
 * ProcessEntryKey, with messages named after its field. Metric and imperial write their reference
 * at once, while the user-temperature option only marks userReferenceChosen_ for OK to act on. OK
 * checks the entries through OkFinding, fills an empty second reference temperature with its
 * default, and hides only once a reference option is selected.
 */
#include "configuration/FrmAPIref.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/Globals.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/ReferralEntry.h"
#include "configuration/ProductReferral.h"
#include "controls/sidebar/SideBarHost.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/TextColour.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/Shapes.h"
#include "windows/UnitHeader.h"

using namespace ProductReferral;

namespace {

// Design, in twips.
constexpr int kClientWidth = 6135;
// The client height also sets the height of the side bar at the window's left edge.
constexpr int kClientHeight = 3390;
constexpr int kSideBarWidth = 375;

}  // namespace

FrmAPIref::FrmAPIref(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmAPIref"));
  setWindowTitle(QStringLiteral("API Referral"));
  build();
}

void FrmAPIref::build() {
  SetPlainDesignedLook(this, kClientWidth, kClientHeight);

  // Labels are 255 twips high and number boxes 285 twips; the lambdas fix these heights.
  auto label = [this](const char* name, const QString& text, int l, int t, int w) {
    return Place(new QLabel(text, this), QLatin1String(name), l, t, w, 255);
  };
  auto box = [this](const char* name, int l, int t, int w) {
    auto* txt = Place(new QLineEdit(this), QLatin1String(name), l, t, w, 285);
    return txt;
  };
  // An empty bold red label beside a factor box. CmbProduct_Click puts "(SET)" in it for a preset
  // product or clears it.
  auto setLabel = [&](const char* name, int l, int t) {
    QLabel* lbl = label(name, QString(), l, t, 660);
    QFont bold = lbl->font();
    bold.setBold(true);
    lbl->setFont(bold);
    SetTextColour(lbl, Qt::red);
    return lbl;
  };

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, kClientHeight));

  Label1 = label("Label1", QStringLiteral("Product: "), 480, 150, 840);
  CmbProduct = Place(new FormComboBox(this), QStringLiteral("CmbProduct"), 1320, 120, 2235, 315);
  for (int p = 0; p < kProducts; ++p) CmbProduct->AddItem(ProductText(p));
  // Index -1 shows no product until one is selected by the user or by code.
  CmbProduct->setCurrentIndex(-1);
  Label2 = label("Label2", QStringLiteral("K0:"), 480, 600, 840);
  TxtK0 = box("TxtK0", 1320, 570, 1500);
  LblK0Set = setLabel("LblK0Set", 2880, 600);
  Label3 = label("Label3", QStringLiteral("K1:"), 480, 960, 840);
  TxtK1 = box("TxtK1", 1320, 930, 1500);
  LblK1Set = setLabel("LblK1Set", 2880, 960);

  Label6 = label("Label6", QStringLiteral("Ref. temperature/pressure:"), 3660, 150, 2400);
  BtnMetric = Place(new QRadioButton(QStringLiteral("15°C/1.013 barA"), this), QStringLiteral("BtnMetric"), 3660, 480, 2400, 255);
  BtnImperial = Place(new QRadioButton(QStringLiteral("60°F/14.5 psi"), this), QStringLiteral("BtnImperial"), 3660, 810, 2400, 255);
  btnUserTemp =
      Place(new QRadioButton(QStringLiteral("User temp. (1.013 barA):"), this), QStringLiteral("btnUserTemp"), 3660, 1140, 2400, 255);
  lblUserTempLegend = label("lblUserTempLegend", QStringLiteral("Temperature:"), 3900, 1500, 1140);
  txtUserTemp = box("txtUserTemp", 5040, 1470, 960);

  Line1 = new LineShape(Twips::Point(480, 1920), Twips::Point(6000, 1920), this);
  Line1->setObjectName(QStringLiteral("Line1"));
  lblRefTemp2Legend = label("lblRefTemp2Legend", QStringLiteral("2nd ref. temp.:"), 480, 2130, 1380);
  txtRefTemp2 = box("txtRefTemp2", 1860, 2100, 960);

  Label4 = label("Label4", QStringLiteral("Slave address:"), 480, 2670, 1380);
  LblSlave = label("LblSlave", QString(), 1860, 2670, 960);
  Label5 = label("Label5", QStringLiteral("Serial Number:"), 480, 2970, 1380);
  LblSerial = label("LblSerial", QString(), 1860, 2970, 1200);
  ShowConnectedUnitIn(LblSlave, LblSerial);
  BtnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BtnOK"), 4665, 2850, 1335, 375);
  // Lowered so that the bar, created before the other controls, lies beneath them.
  barUnitType->lower();

  Reference = new OptionGroup(this);
  Reference->Add(BtnMetric, kMetric);
  Reference->Add(BtnImperial, kImperial);
  Reference->Add(btnUserTemp, kUserTemperature);
  // Any id other than metric or imperial runs the user-temperature handler.
  connect(Reference, &OptionGroup::clicked, this, [this](int id) {
    if (id == kMetric) BtnMetric_Click();
    else if (id == kImperial) BtnImperial_Click();
    else btnUserTemp_Click();
  });
  connect(CmbProduct, &FormComboBox::Click, this, &FrmAPIref::CmbProduct_Click);
  connect(BtnOK, &QPushButton::clicked, this, &FrmAPIref::BtnOK_Click);

  struct Entry {
    QLineEdit* box;
    QString field;
    int16_t reg;
  };
  const Entry entries[] = {{TxtK0, QStringLiteral("K0"), kK0Register},
                           {TxtK1, QStringLiteral("K1"), kK1Register},
                           {txtUserTemp, QStringLiteral("User temp"), kReferenceTemperatureRegister},
                           {txtRefTemp2, QStringLiteral("Ref temp 2"), kSecondReferenceTemperatureRegister}};
  // Each box commits with its own field name and register. The lambda copies the entry, so it
  // outlives the local array.
  for (const Entry& e : entries)
    WireNumberBox(e.box, FloatEntryKey, [this, e] { return ProcessEntryKey(e.box, e.field, e.reg); });

  // Setting each pair in turn makes one chain. OK sits between the imperial option and the user
  // temperature option in it.
  QWidget* order[] = {CmbProduct, TxtK0, TxtK1, BtnMetric, BtnImperial, BtnOK, btnUserTemp, txtUserTemp, txtRefTemp2};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// Static: the presets are copied from ProductReferral's constants without any window.
void FrmAPIref::GetExtendedAPIProductTypeFactors(float& rfK0Gas, float& rfK1Gas, float& rfK0Jet, float& rfK1Jet,
                                                 float& rfK0Fuel, float& rfK1Fuel) {
  rfK0Gas = kGasolineFactors.k0;
  rfK1Gas = kGasolineFactors.k1;
  rfK0Jet = kJetFuelFactors.k0;
  rfK1Jet = kJetFuelFactors.k1;
  rfK0Fuel = kFuelOilFactors.k0;
  rfK1Fuel = kFuelOilFactors.k1;
}

void FrmAPIref::FactorBoxStateFromProductType() {
  const bool typed = FactorsTyped(CmbProduct->ListIndex());
  TxtK0->setEnabled(typed);
  TxtK1->setEnabled(typed);
}

void FrmAPIref::CmbProduct_Click() {
  const int position = CmbProduct->ListIndex();
  // The suppress bit is set while code changes the list, so a product shown from the unit is not
  // written back.
  const bool write = !(gSuppressEvents & kSuppressCodeChange);
  const std::optional<Factors> preset = PresetFactors(position);
  if (preset) {
    // The unit holds the preset: chosen here, or recognised from its constants.
    ShowNumber(TxtK0, {EditableNumberText(preset->k0, 7), preset->k0});
    ShowNumber(TxtK1, {EditableNumberText(preset->k1, 7), preset->k1});
    LblK0Set->setText(QStringLiteral("(SET)"));
    LblK1Set->setText(QStringLiteral("(SET)"));
  } else if (FactorsTyped(position)) {
    LblK0Set->clear();
    LblK1Set->clear();
  }
  if (write) WriteProductChoice(position);
  // The boxes open before the focus goes to them.
  FactorBoxStateFromProductType();
  // The focus moves only while the window shows, so a fill made while it is hidden moves nothing.
  if (isVisible()) {
    if (preset) BtnOK->setFocus();
    else if (FactorsTyped(position)) TxtK0->setFocus();
  }
}

void FrmAPIref::ShowUserTemperature(bool enabled) {
  lblUserTempLegend->setEnabled(enabled);
  txtUserTemp->setEnabled(enabled);
}

void FrmAPIref::BtnMetric_Click() {
  // A selection made by code returns before anything is written.
  if (gSuppressEvents & kSuppressCodeChange) return;
  // Cleared so that OK will not write a user temperature after the reference has changed.
  userReferenceChosen_ = false;
  ShowUserTemperature(false);
  WriteReference(ProductReferral::Reference::Metric);
}

void FrmAPIref::BtnImperial_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  userReferenceChosen_ = false;
  ShowUserTemperature(false);
  WriteReference(ProductReferral::Reference::Imperial);
}

void FrmAPIref::btnUserTemp_Click() {
  // The temperature box opens even for a selection made by code, so the unit's user option shows
  // its value. Only a user's click marks the choice for OK.
  ShowUserTemperature(true);
  if (!(gSuppressEvents & kSuppressCodeChange)) userReferenceChosen_ = true;
}

EntryOutcome FrmAPIref::ProcessEntryKey(QLineEdit* box, const QString& fieldName, int16_t reg) {
  EntryMessages messages{QStringLiteral("You must supply %1.").arg(fieldName),
                         QStringLiteral("%1 must be a valid float.").arg(fieldName), OutOfRangeMessage(fieldName)};
  // OK puts the default into an empty second reference temperature.
  if (box == txtRefTemp2) messages.empty = QString();
  // The user temperature's pressure goes with OK, which writes the pair.
  return CommitEntry(box->text(), messages, reg);
}

void FrmAPIref::BtnOK_Click() {
  const bool userTemperature = Reference->IsSelected(kUserTemperature);
  const std::optional<Finding> finding = OkFinding(
      {CmbProduct->ListIndex() >= 0, TxtK0->text(), TxtK1->text(), userTemperature, txtUserTemp->text()});
  // Shows the message, shows the window again and puts the focus on the control to correct.
  auto stayOpen = [this](const QString& message, const QString& title, QWidget* focus) {
    Dialogs::MsgBox(message, Msg::OKOnly | Msg::Exclamation, title);
    show();
    repaint();
    focus->setFocus();
  };
  if (finding) {
    QWidget* focus[] = {CmbProduct, TxtK0, TxtK1, txtUserTemp};
    // The array's order must match the focus values OkFinding gives: 0 product, 1 K0, 2 K1, 3 user
    // temperature.
    stayOpen(finding->message, finding->title, focus[static_cast<int>(finding->focus)]);
    return;
  }
  // OK writes only what the user changed: a temperature the box has not
  // written yet, once the user chose the option, at the value the box stands
  // for (the unit's own value while its text is untouched).
  if (userTemperature && userReferenceChosen_) {
    const EntryFilter* filter = EntryFilterOf(txtUserTemp);
    const std::optional<double> shown = filter ? filter->ShownValue() : std::nullopt;
    // An untouched box writes the unit's own value rather than its rounded text. For example, a
    // shown 15.123456 displayed as "15.12" writes 15.123456; an edited box writes its parsed text.
    WriteUserReference(shown && !filter->UserEdited() ? shown : LocalNumberValue(txtUserTemp->text()));
    // Cleared so that a second OK writes nothing more.
    userReferenceChosen_ = false;
  }
  if (txtRefTemp2->text().isEmpty()) {
    // The default then goes through the same commit as a typed entry, so it is written to the
    // second reference register.
    txtRefTemp2->setText(DefaultSecondReferenceText());
    ProcessEntryKey(txtRefTemp2, QStringLiteral("Ref temp 2"), kSecondReferenceTemperatureRegister);
  }
  // The reference check comes after the writes above, so those writes stand even when OK keeps the
  // window open.
  if (Reference->Selected() == OptionGroup::kNone) {
    stayOpen(QStringLiteral("You must select either metric, imperial or user reference values."),
             QStringLiteral("General Error"), BtnMetric);
    return;
  }
  // Hidden, not closed, so the window and its state remain for the next opening.
  hide();
}
