/*
 * Builds and runs the working-copies window: four factor pages built from WorkingCopies::Rows(),
 * with V and kV split into inner range tabs, each row showing a working copy beside its
 * write-protected copy. Every value label carries its tag in the Tag property and is indexed by
 * register. RefreshWorkingValues reads by tag, while ShowCopy and Underline find labels by
 * register. The Restore and Reverse restore buttons call WorkingCopies::Transfer with the window
 * itself, and closeEvent refuses a close while a transfer runs. RefreshWorkingValues enables the
 * window once every label has been read.
 */
#include "calibration/FrmWorking.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "calibration/ReturnToDiagnostics.h"
#include "controls/sidebar/SideBarHost.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "platform/forms/TextColour.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

using WorkingCopies::Direction;
using WorkingCopies::FactorRow;
using WorkingCopies::Group;

namespace {

// The outer tab sits at 525, 480 and is 6975 by 4260 twips; OK goes 120 twips below it.
constexpr int kWidth = 7650;
constexpr int kHeight = 5370;
constexpr int kTabLeft = 525;
constexpr int kTabTop = 480;
constexpr int kTabWidth = 6975;
constexpr int kTabHeight = 4260;
// Rows of a page, in the page's twips; a range page sits inside its page's
// inner tabs and uses the same rows a little further left.
constexpr int kHeadingTop = 150;
// The third row of a page is at 480 + 2 * 300 = 1080, and on a range page it sits kRangeShift
// further left.
constexpr int kRowTop = 480;
constexpr int kRowStep = 300;
constexpr int kRowHeight = 255;
constexpr int kLegendLeft = 120;
constexpr int kWorkingLeft = 2340;
constexpr int kProtectedLeft = 4560;
constexpr int kValueWidth = 2160;
constexpr int kRangeShift = 120;
constexpr int kRangeTabHeight = 1950;  // the inner tabs: their bar and three rows
constexpr int kButtonTop = 3360;
constexpr int kButtonWidth = 1500;
constexpr int kButtonHeight = 390;

const QColor kValueColour(255, 0, 0);
const QColor kHeadingColour(0, 128, 0);

// The property on each value label that holds its tag, which RefreshWorkingValues reads.
const char* const kTagProperty = "Tag";

void WhiteBackground(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::white);
  w->setPalette(p);
  // Without auto-fill, the white Window colour would not be painted.
  w->setAutoFillBackground(true);
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, const QRect& where) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(where);
  return label;
}

// The two column headings of a page or range page.
void Headings(QWidget* page, const QString& suffix, int shift) {
  // The suffix keeps names unique across pages: page index 1, range 2 gives LblWorkingHeading_1_2.
  // Headings are 2220 twips wide, 60 more than the values, and shift moves them left on range
  // pages.
  QFont heading = page->font();
  heading.setBold(true);
  heading.setUnderline(true);
  const int width = kValueWidth + 60;
  for (QLabel* label :
       {NewLabel(page, QStringLiteral("LblWorkingHeading") + suffix, QStringLiteral("Working Copies"),
                 Twips::Rect(kWorkingLeft - shift, kHeadingTop, width, kRowHeight)),
        NewLabel(page, QStringLiteral("LblProtectedHeading") + suffix, QStringLiteral("Write-protected Copies"),
                 Twips::Rect(kProtectedLeft - shift, kHeadingTop, width, kRowHeight))}) {
    label->setFont(heading);
    SetTextColour(label, kHeadingColour);
  }
}

QString ControlName(const char* name, Group group, int range) {
  const QString base = QString::fromLatin1(name);
  // V and KV controls exist once per range, so their names take _range (for example _1). Other
  // groups are built once and keep the table's name.
  return group == Group::V || group == Group::KV ? base + QStringLiteral("_%1").arg(range) : base;
}

}  // namespace

FrmWorking::FrmWorking(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmWorking"));
  setWindowTitle(QStringLiteral("Working Copies"));
  QFont bold = font();
  bold.setPointSizeF(8.25);
  bold.setBold(true);
  setFont(bold);
  WhiteBackground(this);
  setFixedSize(Twips::Size(kWidth, kHeight));

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setGeometry(Twips::Rect(0, 0, 375, kHeight));

  NewLabel(this, QStringLiteral("Label1"), QStringLiteral("Slave address: "), Twips::Rect(600, 120, 1500, 255));
  LblSlave = NewLabel(this, QStringLiteral("LblSlave"), {}, Twips::Rect(2130, 120, 1200, 255));
  NewLabel(this, QStringLiteral("Label2"), QStringLiteral("Serial Number: "), Twips::Rect(3600, 120, 1560, 255));
  LblSerial = NewLabel(this, QStringLiteral("LblSerial"), {}, Twips::Rect(5190, 120, 1500, 255));
  ShowConnectedUnitIn(LblSlave, LblSerial);

  TabFactors = new QTabWidget(this);
  TabFactors->setObjectName(QStringLiteral("TabFactors"));
  TabFactors->setGeometry(Twips::Rect(kTabLeft, kTabTop, kTabWidth, kTabHeight));
  TabFactors->setUsesScrollButtons(false);

  // UpdateState finds a tab by static_cast<int>(group), so the order pages are added in has to
  // match the Group values. Only V and KV return an inner range tab widget.
  AddPage(Group::K, QStringLiteral("K Factors"), {}, BtnRestoreTrans, "BtnRestoreTrans", BtnReverseRestoreKFactors,
          "BtnReverseRestoreKFactors");
  tabRanges = AddPage(Group::V, QStringLiteral("V Factors"), QStringLiteral("tabRanges"), BtnRestoreVisc,
                      "BtnRestoreVisc", BtnReverseRestoreVFactors, "BtnReverseRestoreVFactors");
  AddPage(Group::Board, QStringLiteral("Board Factors"), {}, BtnRestoreBoard, "BtnRestoreBoard",
          BtnReverseRestoreBoardFactors, "BtnReverseRestoreBoardFactors");
  tabKVRanges = AddPage(Group::KV, QStringLiteral("kV Factors"), QStringLiteral("tabKVRanges"), btnRestoreKVFactors,
                        "btnRestoreKVFactors", btnReverseRestoreKVFactors, "btnReverseRestoreKVFactors");
  TabFactors->setCurrentIndex(0);

  // Labels that BuildRows named from the rows table are found again by object name; findChild
  // gives nullptr when no such name was built.
  auto label = [this](const char* name) { return findChild<QLabel*>(QString::fromLatin1(name)); };
  LblK20ALegend = label("LblK20ALegend");
  LblK20BLegend = label("LblK20BLegend");
  LblK21ALegend = label("LblK21ALegend");
  LblK21BLegend = label("LblK21BLegend");
  LblAna2OffsetLegend = label("LblAna2OffsetLegend");
  LblAna2RangeLegend = label("LblAna2RangeLegend");
  LblAna3OffsetLegend = label("LblAna3OffsetLegend");
  LblAna3RangeLegend = label("LblAna3RangeLegend");
  // Offset and range, working copy first, then write-protected copy.
  Analogue2Values = {label("LblAna2Offset"), label("LblAna2Range"), label("LblAna2OffsetWP"),
                     label("LblAna2RangeWP")};
  Analogue3Values = {label("LblAna3Offset"), label("LblAna3Range"), label("LblAna3OffsetWP"),
                     label("LblAna3RangeWP")};

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setGeometry(Twips::Rect(kWidth - 150 - 1125, kTabTop + kTabHeight + 120, 1125, kButtonHeight));
  BtnOK->setAutoDefault(false);

  auto wire = [this](QPushButton* button, Group group, Direction direction) {
    connect(button, &QPushButton::clicked, this, [this, group, direction] { Transfer(group, direction); });
  };
  wire(BtnRestoreTrans, Group::K, Direction::Restore);
  wire(BtnReverseRestoreKFactors, Group::K, Direction::ReverseRestore);
  wire(BtnRestoreVisc, Group::V, Direction::Restore);
  wire(BtnReverseRestoreVFactors, Group::V, Direction::ReverseRestore);
  wire(BtnRestoreBoard, Group::Board, Direction::Restore);
  wire(BtnReverseRestoreBoardFactors, Group::Board, Direction::ReverseRestore);
  wire(btnRestoreKVFactors, Group::KV, Direction::Restore);
  wire(btnReverseRestoreKVFactors, Group::KV, Direction::ReverseRestore);
  // Reverse restore starts hidden, and UpdateState shows it when the layout allows.
  for (QPushButton* reverse : {BtnReverseRestoreKFactors, BtnReverseRestoreVFactors, BtnReverseRestoreBoardFactors,
                               btnReverseRestoreKVFactors})
    reverse->hide();
  connect(BtnOK, &QPushButton::clicked, this, &FrmWorking::BtnOK_Click);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QTabWidget* FrmWorking::AddPage(Group group, const QString& caption, const QString& rangesName,
                                QPushButton*& restore, const char* restoreName, QPushButton*& reverse,
                                const char* reverseName) {
  const int index = static_cast<int>(group);
  QWidget* page = NewPage(QStringLiteral("TabFactors_Page_%1").arg(index));
  QTabWidget* ranges = nullptr;
  // A page without ranges gets headings and range 0's rows directly. A ranged page gets kRanges
  // inner tabs captioned from Range 1, each with its own shifted headings and rows. Both transfer
  // buttons go on the outer page at 3360 twips, below inner tabs ending at 90 + 1950 = 2040.
  if (rangesName.isEmpty()) {
    Headings(page, QStringLiteral("_%1").arg(index), 0);
    BuildRows(page, group, 0, 0);
  } else {
    ranges = new QTabWidget(page);
    ranges->setObjectName(rangesName);
    ranges->setGeometry(Twips::Rect(90, 90, kTabWidth - 180, kRangeTabHeight));
    for (int range = 0; range < WorkingCopies::kRanges; ++range) {
      QWidget* rangePage = NewPage(rangesName + QStringLiteral("_Page_%1").arg(range));
      Headings(rangePage, QStringLiteral("_%1_%2").arg(index).arg(range), kRangeShift);
      BuildRows(rangePage, group, range, kRangeShift);
      ranges->addTab(rangePage, QStringLiteral("Range %1").arg(range + 1));
    }
  }
  restore = TransferButton(page, restoreName, QStringLiteral("Restore"), kWorkingLeft);
  reverse = TransferButton(page, reverseName, QStringLiteral("Reverse restore"), kProtectedLeft);
  TabFactors->addTab(page, caption);
  return ranges;
}

QWidget* FrmWorking::NewPage(const QString& name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  WhiteBackground(page);
  return page;
}

void FrmWorking::BuildRows(QWidget* page, Group group, int range, int shift) {
  int row = 0;
  // Keeps only the table rows of this group and range. row counts only those kept, so the rows
  // pack without gaps.
  for (const FactorRow& factor : WorkingCopies::Rows()) {
    if (factor.group != group || factor.range != range) continue;
    const int top = kRowTop + row * kRowStep;
    NewLabel(page, ControlName(factor.legendName, group, range), QString::fromLatin1(factor.legend),
             Twips::Rect(kLegendLeft, top, kWorkingLeft - kLegendLeft - shift, kRowHeight));
    auto value = [&](const char* name, const char* tag, int left) {
      // Value labels are regular weight under the bold window font and carry their tag. They are
      // indexed by the register RegisterFromTag gives; a later label with the same register
      // replaces the earlier one in that index.
      QLabel* label =
          NewLabel(page, ControlName(name, group, range), {}, Twips::Rect(left - shift, top, kValueWidth, kRowHeight));
      QFont regular = label->font();
      regular.setBold(false);
      label->setFont(regular);
      SetTextColour(label, kValueColour);
      label->setProperty(kTagProperty, QString::fromLatin1(tag));
      taggedLabels_.push_back(label);
      labelOfRegister_[WorkingCopies::RegisterFromTag(QString::fromLatin1(tag))] = label;
    };
    value(factor.workingName, factor.workingTag, kWorkingLeft);
    value(factor.protectedName, factor.protectedTag, kProtectedLeft);
    ++row;
  }
}

QPushButton* FrmWorking::TransferButton(QWidget* page, const char* name, const QString& caption, int left) {
  auto* button = new QPushButton(caption, page);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(Twips::Rect(left, kButtonTop, kButtonWidth, kButtonHeight));
  button->setAutoDefault(false);
  // Every transfer button is kept so that EnableTransfers can switch them all.
  transferButtons_.push_back(button);
  return button;
}

// --- Public operations ----------------------------------------------------------

void FrmWorking::UpdateState() {
  // DecideLayout decides which pages, range tabs, legends, analogue rows and reverse buttons show.
  // An empty kvRange2 leaves the KV range 2 tab as it was.
  const WorkingCopies::Layout layout = WorkingCopies::DecideLayout();
  TabFactors->setTabEnabled(static_cast<int>(Group::V), layout.vPage);
  TabFactors->setTabEnabled(static_cast<int>(Group::KV), layout.kvPage);
  if (layout.kvRange2) tabKVRanges->setTabEnabled(1, *layout.kvRange2);
  for (QLabel* legend : {LblK20ALegend, LblK20BLegend, LblK21ALegend, LblK21BLegend})
    legend->setVisible(layout.legacyLegends);
  LblAna2OffsetLegend->setVisible(layout.analogue2Rows);
  LblAna2RangeLegend->setVisible(layout.analogue2Rows);
  for (QLabel* value : Analogue2Values) value->setVisible(layout.analogue2Rows);
  LblAna3OffsetLegend->setVisible(layout.analogue3Rows);
  LblAna3RangeLegend->setVisible(layout.analogue3Rows);
  for (QLabel* value : Analogue3Values) value->setVisible(layout.analogue3Rows);
  for (QPushButton* reverse : {BtnReverseRestoreKFactors, BtnReverseRestoreVFactors, BtnReverseRestoreBoardFactors,
                               btnReverseRestoreKVFactors})
    reverse->setVisible(layout.reverseButtons);
}

void RefreshWorkingValues() {
  // A QPointer, because reading can open the error window and process events, and this window may
  // be closed and deleted meanwhile.
  QPointer<FrmWorking> window = &Window<FrmWorking>();
  {
    const HourglassGuard hourglass;
    // A long operation: a unit that does not answer brings the error window,
    // whose Abort ends the read; the background passes wait meanwhile.
    const BusyGuard busy;
    const AbortableGuard abortable;
    // Taken as a copy. Every label is cleared and painted before any reading, so no old value
    // shows beside new ones.
    const std::vector<QLabel*> labels = window->TaggedLabels();
    for (QLabel* label : labels) {
      label->clear();
      label->repaint();
    }
    window->Copies().Clear();
    for (QLabel* label : labels) {
      // After Abort the rest stay unread, and the message names them.
      if (gAbortRequested && window) {
        window->Copies().NotRead(label->property(kTagProperty).toString());
        continue;
      }
      // The text for the tag is read from the unit and put on the label at once.
      const QString text = window->Copies().Read(label->property(kTagProperty).toString());
      if (!window) break;  // closed while the unit was read
      label->setText(text);
      label->repaint();
    }
    // The Abort ended this read only, not the view it was opened from.
    gAbortRequested = false;
  }
  // The busy and hourglass guards ended at the brace above, before the window is enabled and any
  // message box opens.
  if (!window) return;
  window->setEnabled(true);
  // The message lists each copy left unread; an empty text means all were read.
  if (const QString unread = WorkingCopies::UnreadCopiesText(window->Copies()); !unread.isEmpty())
    Dialogs::MsgBox(unread, Msg::Exclamation, QStringLiteral("Communications Error"));
}

// --- Handlers ----------------------------------------------------------------------

void FrmWorking::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // On each activation the layout is refitted to the unit, without reading any register.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateState();
}

void FrmWorking::closeEvent(QCloseEvent* event) {
  // A transfer in progress still writes to this window's labels.
  if (transferring_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void FrmWorking::Transfer(Group group, Direction direction) {
  // Set for the whole transfer, so closeEvent refuses a close meanwhile.
  transferring_ = true;
  WorkingCopies::Transfer(group, direction, copies_, *this);
  transferring_ = false;
}

void FrmWorking::PressOk() { PressButton(BtnOK); }

void FrmWorking::BtnOK_Click() {
  // Any Abort still pending is cleared before going back to the diagnostics.
  gAbortRequested = false;
  ReturnToDiagnostics();
  hide();
}

// --- Transfers ------------------------------------------------------------------------

QLabel* FrmWorking::ValueLabel(int16_t reg) const {
  // Gives nullptr for a register with no value label, so ShowCopy and Underline then do nothing.
  const auto found = labelOfRegister_.find(reg);
  return found == labelOfRegister_.end() ? nullptr : found->second;
}

void FrmWorking::ShowCopy(int16_t reg, const QString& text) {
  if (QLabel* label = ValueLabel(reg)) label->setText(text);
}

void FrmWorking::Underline(int16_t reg, bool underlined) {
  if (QLabel* label = ValueLabel(reg)) {
    // Changes only the underline of the label's font, keeping its weight and size.
    QFont f = label->font();
    f.setUnderline(underlined);
    label->setFont(f);
  }
}

void FrmWorking::EnableTransfers(bool enabled) {
  // Switches every Restore and Reverse restore button on all pages together.
  for (QPushButton* button : transferButtons_) button->setEnabled(enabled);
}
