/*
 * Builds the transducer details window as legend and value label pairs on a twip grid, stacks the
 * shown rows one under another and fills the values through ReadTransducerDetails.
 * TransducerDetails decides which rows the unit has and hands each field's text to a callback;
 * ValueLabel maps each field to its label. ArrangeRows must run after any change to which legends
 * are hidden, since it skips hidden rows and sizes the window from the rows left.
 * ReadTransducerDetails holds the window through a QPointer, so a window destroyed during the read
 * is not touched by the callback or the steps after it.
 */
#include "live/FrmDetails.h"

#include <QLabel>
#include <QPushButton>
#include <vector>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/Services.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CDatabase.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

using TransducerDetails::Field;

namespace {

// All sizes below are twips, turned into pixels by Twips.
constexpr int kSideBarWidth = 375;
constexpr int kLegendLeft = 480;
constexpr int kValueLeft = 2880;  // clear of the widest legend, "HART assembly number:"
constexpr int kValueWidth = 2760;
constexpr int kTop = 150;
// A one-line row; the tall rows below leave room for a wrapped second line.
constexpr int kRowHeight = 255;
constexpr int kTallRowHeight = 450;
constexpr int kRowGap = 90;
// 2880 + 2760 + 150 = 5790 twips, the value column's right edge plus a margin.
constexpr int kClientWidth = kValueLeft + kValueWidth + 150;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;

const QColor kRed(255, 0, 0);

// Top alignment keeps a wrapped value's first line level with its legend.
QLabel* Make(QWidget* parent, const char* name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLabel* Value(QWidget* parent, const char* name) {
  QLabel* label = Make(parent, name);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, kRed);
  label->setPalette(p);
  return label;
}

}  // namespace

FrmDetails::FrmDetails(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmDetails"));
  setWindowTitle(QStringLiteral("Transducer Details"));
  CentreOnMainAtFirstShowing(this);
  QFont f = font();
  // Set on the window before the labels are made, so they all take the bold 8.25 point font.
  f.setPointSizeF(8.25);
  f.setBold(true);
  setFont(f);

  barUnitType = kssb::CreateSideBar(this);
  Label1 = Make(this, "Label1", QStringLiteral("Slave address: "));
  LblSlave = Value(this, "LblSlave");
  Label2 = Make(this, "Label2", QStringLiteral("Serial number: "));
  LblSerial = Value(this, "LblSerial");
  // The slave address is set only here; ValueLabel never returns LblSlave, so a read leaves it as
  // shown.
  ShowConnectedUnitIn(LblSlave, LblSerial);
  Label3 = Make(this, "Label3", QStringLiteral("Unit type: "));
  // The taller labels take a second line for a long text.
  LblType = Value(this, "LblType");
  LblType->setWordWrap(true);
  lblFullPartNumLegend = Make(this, "lblFullPartNumLegend", QStringLiteral("Full part number:"));
  lblFullPartNum = Value(this, "lblFullPartNum");
  Label4 = Make(this, "Label4", QStringLiteral("Original cal. date: "));
  LblFirstCal = Value(this, "LblFirstCal");
  Label5 = Make(this, "Label5", QStringLiteral("Latest cal. date: "));
  LblLastCal = Value(this, "LblLastCal");
  Label7 = Make(this, "Label7", QStringLiteral("Software version:"));
  LblSoftVer = Value(this, "LblSoftVer");
  Label8 = Make(this, "Label8", QStringLiteral("Software type:"));
  LblSoftwareType = Value(this, "LblSoftwareType");
  LblSoftwareType->setWordWrap(true);
  Label6 = Make(this, "Label6", QStringLiteral("Hardware type:"));
  LblHardwareType = Value(this, "LblHardwareType");
  LblHardwareType->setWordWrap(true);
  LblHARTAddressLegend = Make(this, "LblHARTAddressLegend", QStringLiteral("HART polling address:"));
  LblHARTAddress = Value(this, "LblHARTAddress");
  LblHARTAssemblyLegend = Make(this, "LblHARTAssemblyLegend", QStringLiteral("HART assembly number:"));
  LblHARTAssembly = Value(this, "LblHARTAssembly");

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setAutoDefault(false);
  // Escape presses OK.
  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(BtnOK, &QPushButton::clicked, this, &FrmDetails::BtnOK_Click);
  // Laid out once with every row shown, so the window fits all rows until UpdateState runs.
  ArrangeRows();
}

void FrmDetails::ArrangeRows() {
  struct Row {
    QLabel* legend;
    QLabel* value;
    int height;
  };
  // Display order, top to bottom; it does not follow the label numbers (Label7 comes before
  // Label6).
  const std::vector<Row> rows = {
      {Label1, LblSlave, kRowHeight},
      {Label2, LblSerial, kRowHeight},
      {Label3, LblType, kTallRowHeight},
      {lblFullPartNumLegend, lblFullPartNum, kRowHeight},
      {Label4, LblFirstCal, kRowHeight},
      {Label5, LblLastCal, kRowHeight},
      {Label7, LblSoftVer, kRowHeight},
      {Label8, LblSoftwareType, kTallRowHeight},
      {Label6, LblHardwareType, kTallRowHeight},
      {LblHARTAddressLegend, LblHARTAddress, kRowHeight},
      {LblHARTAssemblyLegend, LblHARTAssembly, kRowHeight},
  };
  int top = kTop;
  for (const Row& row : rows) {
    // Only the legend's hidden state is read; UpdateState hides legend and value together.
    if (row.legend->isHidden()) continue;
    row.legend->setGeometry(Twips::Rect(kLegendLeft, top, kValueLeft - kLegendLeft, kRowHeight));
    // The legend keeps one row's height; only the value takes the tall height.
    row.value->setGeometry(Twips::Rect(kValueLeft, top, kValueWidth, row.height));
    // With every row shown, 8 rows of 255, 3 of 450 and 11 gaps of 90 bring top from 150 to 4530.
    top += row.height + kRowGap;
  }
  top += kRowGap;
  // The button's right edge stands 240 twips in from the client's right edge.
  BtnOK->setGeometry(Twips::Rect(kClientWidth - kButtonWidth - 240, top, kButtonWidth, kButtonHeight));
  // From the example above, 4530 + 90 + 375 + 150 gives a 5145-twip window; fewer rows make it
  // shorter, and the side bar always spans the full height.
  const int height = top + kButtonHeight + 150;
  setFixedSize(Twips::Size(kClientWidth, height));
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, height));
}

void FrmDetails::UpdateState() {
  const TransducerDetails::Rows rows = TransducerDetails::VisibleRows();
  for (QLabel* l : {LblHARTAddressLegend, LblHARTAddress, LblHARTAssemblyLegend, LblHARTAssembly})
    l->setVisible(rows.hart);
  lblFullPartNumLegend->setVisible(rows.partNumber);
  lblFullPartNum->setVisible(rows.partNumber);
  // Must follow the visibility changes, since ArrangeRows reads them.
  ArrangeRows();
}

QLabel* FrmDetails::ValueLabel(Field field) const {
  switch (field) {
    case Field::Serial: return LblSerial;
    case Field::Type: return LblType;
    case Field::FullPartNum: return lblFullPartNum;
    case Field::FirstCal: return LblFirstCal;
    case Field::LastCal: return LblLastCal;
    case Field::SoftVer: return LblSoftVer;
    case Field::SoftwareType: return LblSoftwareType;
    case Field::HardwareType: return LblHardwareType;
    case Field::HARTAddress: return LblHARTAddress;
    case Field::HARTAssembly: return LblHARTAssembly;
  }
  // Reached only for a field value outside the enumeration.
  return LblSerial;
}

void FrmDetails::FocusOk() { BtnOK->setFocus(); }

void FrmDetails::BtnOK_Click() {
  // Clears any pending stop request before hiding.
  gAbortRequested = false;
  hide();
}

void ReadTransducerDetails() {
  QPointer<FrmDetails> window = &Window<FrmDetails>();
  Cursor::SetHourglass();
  // Disabled so the window takes no input while the values are read.
  window->setEnabled(false);
  // Every value label is cleared, the serial number shown at construction and the hidden HART and
  // part-number rows included.
  for (Field field : {Field::Serial, Field::Type, Field::FirstCal, Field::LastCal, Field::SoftVer, Field::SoftwareType,
                      Field::HardwareType, Field::HARTAddress, Field::HARTAssembly, Field::FullPartNum})
    window->ValueLabel(field)->clear();

  // Each row appears as soon as its value is read.
  AbortableGuard abortable;
  // finished is false when the read was stopped before all fields were given.
  const bool finished = TransducerDetails::Read(
      [&window](Field field, const QString& text) {
        if (!window) return;
        QLabel* label = window->ValueLabel(field);
        label->setText(text);
        // Painted at once so the value shows before the next, slower register read.
        label->repaint();
      },
      [](int16_t reg) { return gDatabase().GetValue(reg); });

  if (!finished) {
    Dialogs::MsgBox(QStringLiteral("Transducer details ABORTED."), Msg::Information, QStringLiteral("Information"));
    // The stop request is cleared after the message, so the next operation does not see it.
    gAbortRequested = false;
  }
  abortable.Set(false);
  Cursor::SetDefault();
  // The cursor is reset first, so even with the window gone it does not stay an hourglass.
  if (!window) return;
  window->setEnabled(true);
  // After a stopped read the window is re-enabled and then hidden.
  if (!finished) window->hide();
}
