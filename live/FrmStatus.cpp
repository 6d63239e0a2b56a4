/*
 * Builds the "Status Live" dialog: a side bar, the unit's slave address and serial number, three
 * frames of status lamps (General, Limits, System) filled from the StatusBitRows table, and a
 * Diagnostics frame of PLL lamps from PllBitRows. All geometry is in twips, converted through
 * Twips. UpdateState shows or hides each status row for the connected unit, then ArrangeRows
 * re-stacks the visible rows, sizes the frames and sets the window height; the window width
 * depends on whether the diagnostics frame is shown. ShowLamps colours the lamps from a status
 * snapshot, reading each caption's enabled state. OK clears the global flags, brings the
 * diagnostics window forward and hides this one.
 */
#include "live/FrmStatus.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <map>

#include "base/Globals.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "live/DiagnosticsPass.h"
#include "live/DiagnosticsRegisters.h"
#include "live/FrmDiagnostics.h"
#include "live/StatusBitTable.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/Shapes.h"
#include "windows/ImageStore.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

using namespace DiagnosticsRegisters;

namespace {

constexpr int kSideBarWidth = 375;
// Columns wide enough for the longest caption in the program's font.
constexpr int kMargin = 120;
constexpr int kLeft = 480;
constexpr int kFrameTop = 420;
constexpr int kRowTop = 300;
constexpr int kRowStep = 270;
constexpr int kLampLeft = 150;
constexpr int kLampSize = 150;
constexpr int kCaptionLeft = 420;
constexpr int kRowHeight = 240;
constexpr int kFrameWidth = 3450;
constexpr int kPllFrameWidth = 2880;
// 480 + 3450 + 120 = 4050, so the System column starts one margin right of the General/Limits
// column; the PLL frame follows the same way at 7620, and the client width is 7620 + 2880 + 135 =
// 10635.
constexpr int kSystemLeft = kLeft + kFrameWidth + kMargin;
constexpr int kPllFrameLeft = kSystemLeft + kFrameWidth + kMargin;
constexpr int kClientWidth = kPllFrameLeft + kPllFrameWidth + 135;
constexpr int kFrameBottomPad = 90;
constexpr int kButtonHeight = 390;
constexpr int kPictureSize = 480;

// The third output's alarm, which a HART board drives.
constexpr int kThirdOutputAlarmBit = 4;

const QColor kLampRed(255, 0, 0);
const QColor kLampWhite(255, 255, 255);

// The style sheet is keyed to the object name, so it applies to this frame only, and the title
// gets the given colour, underlined, and bold when asked.
QGroupBox* Frame(QWidget* parent, const char* name, const QString& caption, const QColor& colour, bool bold,
                 QRect geometry) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(QLatin1String(name));
  frame->setGeometry(geometry);
  frame->setStyleSheet(QStringLiteral("QGroupBox#%1 { %2 } QGroupBox#%1::title { color: %3; "
                                      "text-decoration: underline; }")
                           .arg(QLatin1String(name), bold ? QStringLiteral("font-weight: bold;") : QString(),
                                colour.name()));
  return frame;
}

FilledShape* Lamp(QWidget* parent, const QString& name) {
  auto* lamp = new FilledShape(FilledShape::Kind::Rectangle, kLampWhite, parent);
  lamp->setObjectName(name);
  lamp->SetBorderColor(kLampRed);
  return lamp;
}

void SetLamp(FilledShape* lamp, bool on) {
  if (lamp) lamp->SetFillColor(on ? kLampRed : kLampWhite);
}

// For row 2, top = 300 + 2 × 270 = 840. The 150-twip lamp sits at 840 + (240 − 150) / 2 = 885,
// vertically centred on the 240-twip caption. In a 3450-wide frame the caption is 3450 − 420 − 60
// = 2970 wide.
void PlaceRow(FilledShape* lamp, QLabel* caption, int row, int frameWidth) {
  const int top = kRowTop + row * kRowStep;
  lamp->setGeometry(Twips::Rect(kLampLeft, top + (kRowHeight - kLampSize) / 2, kLampSize, kLampSize));
  caption->setGeometry(Twips::Rect(kCaptionLeft, top, frameWidth - kCaptionLeft - 60, kRowHeight));
}

// A frame's height in twips for its number of rows.
constexpr int FrameHeight(int rows) { return kRowTop + rows * kRowStep + kFrameBottomPad; }

QGroupBox* FrameOf(const FrmStatus& w, StatusFrame frame) {
  switch (frame) {
    case StatusFrame::General: return w.Frame3;
    case StatusFrame::Limits: return w.Frame2;
    case StatusFrame::System: return w.Frame1;
  }
  // Reached only for a value outside the three enumerators; it falls back to the System frame.
  return w.Frame1;
}

}  // namespace

FrmStatus::FrmStatus(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmStatus"));
  setWindowTitle(QStringLiteral("Status Live"));

  barUnitType = kssb::CreateSideBar(this);
  Label1 = NamedLabel(this, QStringLiteral("Label1"), QStringLiteral("Slave address: "), Twips::Rect(kLeft, 90, 1500, 255));
  LblSlave = NamedLabel(this, QStringLiteral("LblSlave"), QString(), Twips::Rect(kLeft + 1500, 90, 600, 255));
  Label2 = NamedLabel(this, QStringLiteral("Label2"), QStringLiteral("Serial Number: "),
                      Twips::Rect(kSystemLeft, 90, 1500, 255));
  LblSerial = NamedLabel(this, QStringLiteral("LblSerial"), QString(), Twips::Rect(kSystemLeft + 1500, 90, 1200, 255));
  ShowConnectedUnitIn(LblSlave, LblSerial);

  Frame3 = Frame(this, "Frame3", QStringLiteral("General"), QColor(0, 128, 0), true, {});
  Frame2 = Frame(this, "Frame2", QStringLiteral("Limits"), QColor(255, 0, 0), true, {});
  Frame1 = Frame(this, "Frame1", QStringLiteral("System"), QColor(255, 0, 255), true, {});
  fraDiags = Frame(this, "fraDiags", QStringLiteral("Diagnostics"), QColor(0, 0, 255), false,
                   Twips::Rect(kPllFrameLeft, kFrameTop, kPllFrameWidth, FrameHeight(int(PllBitRows().size()))));

  for (const StatusBitRow& row : StatusBitRows()) {
    QGroupBox* frame = FrameOf(*this, row.frame);
    // Lamps and captions are indexed by status bit, not by table position; slots for bits absent
    // from the table get no lamp, and ShowLamps skips them.
    ShpFlag[row.bit] = Lamp(frame, QStringLiteral("ShpFlag_%1").arg(row.bit));
    LblFlags[row.bit] = NamedLabel(frame, QStringLiteral("LblFlags_%1").arg(row.bit), QString::fromUtf8(row.caption),
                                   QRect());
    // Keeps the captions at normal weight while the frame title stays bold.
    LblFlags[row.bit]->setStyleSheet(QStringLiteral("font-weight: normal;"));
  }
  int pllRow = 0;
  for (const PllBitRow& row : PllBitRows()) {
    shpFlag2[row.bit] = Lamp(fraDiags, QStringLiteral("shpFlag2_%1").arg(row.bit));
    lblFlags2[row.bit] =
        NamedLabel(fraDiags, QStringLiteral("lblFlags2_%1").arg(row.bit), QString::fromUtf8(row.caption), QRect());
    // PLL rows are placed once here in table order, because none of them is ever hidden.
    PlaceRow(shpFlag2[row.bit], lblFlags2[row.bit], pllRow++, kPllFrameWidth);
  }

  PicMoonPhase = NamedLabel(this, QStringLiteral("PicMoonPhase"), QString(), {});
  PicMoonPhase->setScaledContents(true);
  PicMoonPhase->setPixmap(ImageStore::PicMoonPhase(gActivityFrame));
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setAutoDefault(false);
  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(BtnOK, &QPushButton::clicked, this, &FrmStatus::BtnOK_Click);

  fullWidth_ = Twips::ToPixels(kClientWidth);
  // The window width without the diagnostics frame, used when the unit lacks the kStatus2
  // register.
  narrowWidth_ = fullWidth_ - fraDiags->width();
  // At this point every row is visible, so the first layout leaves room for all of them.
  ArrangeRows();
  setFixedWidth(fullWidth_);
}

// The shown rows of each frame one under the other, in the table's order.
// Each frame as tall as its rows; "Limits" under "General"; the picture and
// OK under "System"; the window as tall as its contents.
void FrmStatus::ArrangeRows() {
  // A frame with no visible rows reads 0 from the map, giving FrameHeight(0) = 390 twips: an empty
  // frame with its title.
  std::map<StatusFrame, int> rows;
  for (const StatusBitRow& row : StatusBitRows())
    if (!LblFlags[row.bit]->isHidden()) PlaceRow(ShpFlag[row.bit], LblFlags[row.bit], rows[row.frame]++, kFrameWidth);
  const int generalHeight = FrameHeight(rows[StatusFrame::General]);
  const int limitsTop = kFrameTop + generalHeight + kMargin;
  const int limitsHeight = FrameHeight(rows[StatusFrame::Limits]);
  const int systemHeight = FrameHeight(rows[StatusFrame::System]);
  Frame3->setGeometry(Twips::Rect(kLeft, kFrameTop, kFrameWidth, generalHeight));
  Frame2->setGeometry(Twips::Rect(kLeft, limitsTop, kFrameWidth, limitsHeight));
  Frame1->setGeometry(Twips::Rect(kSystemLeft, kFrameTop, kFrameWidth, systemHeight));
  const int buttonsTop = kFrameTop + systemHeight + kMargin;
  PicMoonPhase->setGeometry(Twips::Rect(kSystemLeft + 600, buttonsTop, kPictureSize, kPictureSize));
  BtnOK->setGeometry(Twips::Rect(kSystemLeft + kFrameWidth - 1200, buttonsTop + (kPictureSize - kButtonHeight) / 2, 1200,
                                 kButtonHeight));
  // Multiplying by 15 treats 15 twips as one pixel to bring the diagnostics frame's pixel height
  // back to twips. That height is counted even when the frame is hidden, so the window never gets
  // shorter than it.
  const int height = std::max({limitsTop + limitsHeight, buttonsTop + kPictureSize, kFrameTop + fraDiags->height() * 15}) +
                     kMargin;
  setFixedHeight(Twips::ToPixels(height));
  barUnitType->setGeometry(0, 0, Twips::ToPixels(kSideBarWidth), Twips::ToPixels(height));
}

void FrmStatus::UpdateState() {
  const bool secondOutput = gDatabase().IsSupportedRegister(kAOUT2Variable);
  for (const StatusBitRow& row : StatusBitRows()) {
    // Whether a row shows depends on the unit type and on whether a second analogue output
    // register is supported.
    const bool shown = StatusBitVisible(row, gConnectedUnit().IsVeltrix(), secondOutput);
    ShpFlag[row.bit]->setVisible(shown);
    LblFlags[row.bit]->setVisible(shown);
    LblFlags[row.bit]->setText(StatusBitCaption(row, gConnectedUnit().IsVeltrix()));
  }
  // Must follow the visibility changes, because ArrangeRows skips hidden captions when stacking
  // rows.
  ArrangeRows();
  const bool pll = gDatabase().IsSupportedRegister(kStatus2);
  fraDiags->setVisible(pll);
  setFixedWidth(pll ? fullWidth_ : narrowWidth_);
}

void FrmStatus::ShowLamps(const StatusLampBits& bits) {
  PicMoonPhase->setPixmap(ImageStore::PicMoonPhase(bits.activityFrame));
  // The caption's enabled state is passed to StatusLampOn with the status word, so disabling a
  // caption can change how its lamp is lit.
  for (int bit = 0; bit < kBits; ++bit)
    if (ShpFlag[bit]) SetLamp(ShpFlag[bit], StatusLampOn(bit, bits.status, LblFlags[bit]->isEnabled()));
  // Without PLL data the diagnostics lamps keep their previous colours.
  if (!bits.pll) return;
  for (int bit = 0; bit < kPllBits; ++bit)
    if (shpFlag2[bit]) SetLamp(shpFlag2[bit], PllLampOn(bit, bits.pllBits, lblFlags2[bit]->isEnabled()));
}

// Fitting a HART board enables the third output's alarm caption, and ShowLamps reads that state.
void FrmStatus::ShowHartBoardFitted(bool fitted) { LblFlags[kThirdOutputAlarmBit]->setEnabled(fitted); }

void FrmStatus::PressOk() { PressButton(BtnOK); }

void FrmStatus::BtnOK_Click() {
  // Both flags are cleared before the diagnostics window is brought forward and this window hides.
  gStatusLiveActive = false;
  gAbortRequested = false;
  Window<FrmDiagnostics>().ShowAgainInFront();
  hide();
}
