/*
 * Builds the register read/write window from design coordinates and connects its controls to
 * RegisterEditor, which does the searching, reading and writing; this class only shows the
 * results. The register box, the search box and the drop-down list keep each other in step. While
 * a SuppressEventsGuard is alive, the handlers that test the matching gSuppressEvents bit return
 * early, so one control's update made in code does not set off the others. Every child's key
 * presses pass through eventFilter first. Requests report back through the seams set in the
 * constructor.
 */
#include "registertools/frmRegRW.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "controls/sidebar/SideBarHost.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/EntryFilter.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/TextColour.h"
#include "windows/FrmError.h"
#include "windows/OperationStop.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/WindowTable.h"
#include "windows/Windows.h"

namespace {

// Design, in twips.
constexpr int kClientWidth = 6495;
constexpr int kClientHeight = 2655;
constexpr int kSideBarWidth = 375;
// The register box accepts at most three typed digits, so the highest register that can be typed
// is 999.
constexpr int kRegisterDigits = 3;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
// Lit and out colours of the red, yellow and green lamps.
const std::array<QColor, 3> kLit{QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
const std::array<QColor, 3> kOut{QColor(192, 0, 0), QColor(192, 192, 0), QColor(0, 192, 0)};

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

frmRegRW::frmRegRW(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmRegRW"));
  setWindowTitle(QStringLiteral("Register Read/Write"));
  CentreOnMainAtFirstShowing(this);
  SetDesignedLook(this, kClientWidth, kClientHeight);

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setObjectName(QStringLiteral("barUnitType"));
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, kClientHeight));

  // Each label gets its object name and a design rectangle given as left, top, width and height.
  auto label = [this](const char* name, const QString& text, int l, int t, int w, int h) {
    return Place(new QLabel(text, this), QLatin1String(name), l, t, w, h);
  };
  Label4 = label("Label4", QStringLiteral("Slave address: "), 720, 120, 1680, 240);
  LblSlave = label("LblSlave", QString(), 2400, 120, 495, 240);
  Label3 = label("Label3", QStringLiteral("Serial Number: "), 3480, 120, 1680, 240);
  LblSerial = label("LblSerial", QString(), 5160, 120, 855, 240);
  ShowConnectedUnitIn(LblSlave, LblSerial);
  for (QLabel* l : {Label4, LblSlave, Label3, LblSerial}) l->setFont(DesignedFont(9.75, true));
  // The number follows its caption with the caption's blank kept, however
  // wide the font draws the caption.
  Label3->resize(std::max(Label3->width(), Label3->fontMetrics().horizontalAdvance(Label3->text()) + 1),
                 Label3->height());
  LblSerial->move(Label3->geometry().right() + 1, LblSerial->y());
  SetTextColour(LblSlave, kRed);
  SetTextColour(LblSerial, kRed);

  TxtSearchReg = Place(new QLineEdit(this), QStringLiteral("TxtSearchReg"), 480, 720, 5655, 300);
  TxtSearchReg->setFont(DesignedFont(8.25, false));
  SetTextColour(TxtSearchReg, kBlue);
  // With no focus policy, pressing the button leaves the focus where it was, and tabbing skips the
  // button.
  BtnDrop = Place(new QPushButton(QString(QChar(0x25BC)), this), QStringLiteral("BtnDrop"), 6120, 720, 255, 285);
  BtnDrop->setFocusPolicy(Qt::NoFocus);

  Label1 = label("Label1", QStringLiteral("Register:"), 480, 1200, 855, 255);
  TxtRegister = Place(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("TxtRegister"), 1440, 1200, 495, 285);
  TxtRegister->setFont(DesignedFont(8.25, false));
  TxtRegister->setMaxLength(kRegisterDigits);
  SetTextColour(TxtRegister, kBlue);
  Label2 = label("Label2", QStringLiteral("Value:"), 2640, 1200, 615, 255);
  CmbValue = Place(new QComboBox(this), QStringLiteral("CmbValue"), 3360, 1200, 3015, 315);
  CmbValue->setEditable(true);
  CmbValue->setInsertPolicy(QComboBox::NoInsert);
  CmbValue->setFont(DesignedFont(8.25, false));
  SetTextColour(CmbValue, kBlue);
  Label6 = label("Label6", QStringLiteral("Data type:"), 480, 1560, 975, 255);
  LblDataType = label("LblDataType", QStringLiteral("Long integer"), 1560, 1560, 4815, 255);
  SetTextColour(LblDataType, kRed);

  BtnRead = Place(new QPushButton(QStringLiteral("Read"), this), QStringLiteral("BtnRead"), 480, 2160, 1215, 375);
  BtnWrite = Place(new QPushButton(QStringLiteral("Write"), this), QStringLiteral("BtnWrite"), 2040, 2160, 1215, 375);
  const std::array<const char*, 3> lampNames{"shpRedLED", "shpYellowLED", "shpGreenLED"};
  for (int i = 0; i < 3; ++i) {
    lamps_[i] = Place(new FilledShape(FilledShape::Kind::Oval, kOut[i], this), QLatin1String(lampNames[i]),
                      3360 + 360 * i, 2205, 255, 255);
    lamps_[i]->SetBorderColor(Qt::black);
  }
  shpRedLED = lamps_[0];
  shpYellowLED = lamps_[1];
  shpGreenLED = lamps_[2];
  BtnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BtnOK"), 5160, 2160, 1215, 375);

  // Drops over the controls below the search box.
  LstRegister = Place(new QListWidget(this), QStringLiteral("LstRegister"), 480, 990, 5895, 1620);
  LstRegister->setFont(DesignedFont(8.25, false));
  // Stays hidden until BtnDrop shows it.
  LstRegister->hide();

  // With auto-default off, no button reacts to Enter on its own; eventFilter decides what Enter
  // does in each box.
  for (QPushButton* b : {BtnRead, BtnWrite, BtnOK}) b->setAutoDefault(false);
  // Tab order: register, search, Read, value, Write, OK.
  setTabOrder(TxtRegister, TxtSearchReg);
  setTabOrder(TxtSearchReg, BtnRead);
  setTabOrder(BtnRead, CmbValue);
  setTabOrder(CmbValue, BtnWrite);
  setTabOrder(BtnWrite, BtnOK);

  // Digits and backspace pass through unchanged; any other character is mapped to a null QChar.
  auto* registerFilter = new EntryFilter(TxtRegister, [](QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'\b' ? c : QChar();
  });
  // Committing the register moves the focus to the value box. Leaving the register box refreshes
  // the data-type text.
  connect(registerFilter, &EntryFilter::Committed, this, [this] { CmbValue->setFocus(); });
  connect(registerFilter, &EntryFilter::FocusLost, this, [this] { ShowDataType(); });
  // textEdited fires only on user edits, not on setText, so UpdateState and TakeEntry can set the
  // register without running FollowTypedRegister.
  connect(TxtRegister, &QLineEdit::textEdited, this, &frmRegRW::FollowTypedRegister);

  // OK during a read or a write ends it (and hides the window).
  OperationStop::DeclareControl(BtnOK);
  connect(BtnRead, &QPushButton::clicked, this, &frmRegRW::BtnRead_Click);
  connect(BtnWrite, &QPushButton::clicked, this, &frmRegRW::BtnWrite_Click);
  connect(BtnOK, &QPushButton::clicked, this, &QWidget::hide);
  connect(BtnDrop, &QPushButton::clicked, this, &frmRegRW::BtnDrop_Click);
  // A keyboard move and a click on the row that is already current both take the entry. Row
  // changes made in code are muted by kSuppressCodeChange.
  connect(LstRegister, &QListWidget::currentRowChanged, this, [this] { LstRegister_Click(); });
  connect(LstRegister, &QListWidget::itemClicked, this, [this] { LstRegister_Click(); });
  connect(TxtSearchReg, &QLineEdit::textChanged, this, &frmRegRW::TxtSearchReg_Change);

  // The window sees every key before the control with the focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  // RegisterEditor calls these during a request; the lamp index is 0 to 2.
  seams.setLamp = [this](int lamp, bool lit) { SetLED(lamp, lit); };
  seams.showNotice = [](const QString& message, const QString& title) { ShowErrorWindow(message, title); };
  seams.boardResetting = [this](bool resetting) { SetResetting(resetting); };
}

void frmRegRW::FocusRegister() { TxtRegister->setFocus(); }

void frmRegRW::UpdateState() {
  {
    // Keeps the clear and refill from reaching LstRegister_Click, which would take an entry and
    // hide the list.
    SuppressEventsGuard quiet(kSuppressCodeChange);
    LstRegister->clear();
    LstRegister->addItems(RegisterEditor::RegisterListEntries());
    if (LstRegister->count() > 0) LstRegister->setCurrentRow(0);
  }
  const QString first = LstRegister->count() > 0 ? LstRegister->item(0)->text() : QString();
  // setText with unchanged text emits no textChanged, so the search is called directly.
  if (TxtSearchReg->text() == first)
    TxtSearchReg_Change();  // the same text is no change, but the search runs
  else
    TxtSearchReg->setText(first);
  // The register and value of the previous unit mean nothing for this one.
  TxtRegister->setText(RegisterEditor::RegisterOfEntry(first));
  CmbValue->clear();
  CmbValue->setEditText(QString());
  ShowDataType();
}

// The list and the search box show the register the user types.
void frmRegRW::FollowTypedRegister() {
  // A negative row means no list entry matches what was typed; the list and the search box are
  // then left as they are.
  const int row = RegisterEditor::EntryOfRegister(Entries(), TxtRegister->text());
  if (row < 0) return;
  Highlight(row);
  // Keeps this setText from running a search that could move the highlight away from row.
  SuppressEventsGuard quiet(kSuppressRegEditSearch);
  TxtSearchReg->setText(LstRegister->item(row)->text());
}

void frmRegRW::ShowDataType() {
  if (const std::optional<QString> text = RegisterEditor::DataTypeText(TxtRegister->text()))
    LblDataType->setText(*text);
}

void frmRegRW::SetLED(int lamp, bool lit) {
  // Lamp indices outside 0 to 2 are ignored. repaint draws the lamp at once instead of waiting for
  // the event loop, but only when the lamp is visible.
  if (lamp < 0 || lamp > 2) return;
  lamps_[lamp]->SetFillColor(lit ? kLit[lamp] : kOut[lamp]);
  if (lamps_[lamp]->isVisible()) lamps_[lamp]->repaint();
}

// The notice lets window events run: no new request may start meanwhile.
void frmRegRW::SetResetting(bool resetting) {
  resetting_ = resetting;
  BtnRead->setEnabled(!resetting);
  BtnWrite->setEnabled(!resetting);
}

void frmRegRW::ShowValueBox(const RegisterEditor::ValueBox& box) {
  CmbValue->clear();
  CmbValue->addItems(box.entries);
  // With index -1 no entry is selected, so the edit text shows box.text even when it is not one of
  // the entries.
  CmbValue->setCurrentIndex(-1);
  CmbValue->setEditText(box.text);
}

void frmRegRW::BtnRead_Click() {
  // No request starts while the board resets. A Read or Write result, if any, replaces the value
  // box contents.
  if (resetting_) return;
  if (const auto box = RegisterEditor::Read(TxtRegister->text(), seams)) ShowValueBox(*box);
}

void frmRegRW::BtnWrite_Click() {
  if (resetting_) return;
  if (const auto box = RegisterEditor::Write(TxtRegister->text(), CmbValue->currentText(), seams)) ShowValueBox(*box);
}

void frmRegRW::BtnDrop_Click() {
  if (LstRegister->isVisible()) {
    LstRegister->hide();
    return;
  }
  // raise puts the list above the controls it overlaps, so it is drawn over them.
  LstRegister->raise();
  LstRegister->show();
}

void frmRegRW::HideList() { LstRegister->hide(); }

QStringList frmRegRW::Entries() const {
  QStringList entries;
  for (int i = 0; i < LstRegister->count(); ++i) entries << LstRegister->item(i)->text();
  return entries;
}

void frmRegRW::Highlight(int row) {
  // Rows outside the list, such as -1 from a search that found nothing, are ignored and the
  // current highlight stays.
  if (row < 0 || row >= LstRegister->count()) return;
  SuppressEventsGuard quiet(kSuppressCodeChange);
  LstRegister->setCurrentRow(row);
}

void frmRegRW::LstRegister_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  TakeEntry();
}

void frmRegRW::TxtSearchReg_Change() {
  if (gSuppressEvents & kSuppressRegEditSearch) return;
  Highlight(RegisterEditor::SearchTyped(Entries(), TxtSearchReg->text(), LstRegister->currentRow()));
}

bool frmRegRW::SearchKey(int key, Qt::KeyboardModifiers modifiers) {
  const int count = LstRegister->count();
  const int row = LstRegister->currentRow();
  // Shift makes the arrow keys move eight rows at a time.
  const int step = (modifiers & Qt::ShiftModifier) ? 8 : 1;
  switch (key) {
    case Qt::Key_Down: Highlight(RegisterEditor::MoveHighlight(row, count, step)); return true;
    case Qt::Key_Up: Highlight(RegisterEditor::MoveHighlight(row, count, -step)); return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      // Page keys jump to the next or previous match only when the list has entries, but the key
      // is consumed either way.
      if (count > 0)
        Highlight(RegisterEditor::SearchNext(Entries(), TxtSearchReg->text(), row, key == Qt::Key_PageDown));
      return true;
    // Any other key goes on to the search box as ordinary typing.
    default: return false;
  }
}

void frmRegRW::TakeEntry() {
  QListWidgetItem* item = LstRegister->currentItem();
  // With no current item the entry is empty. The data type is refreshed only when the register box
  // is left non-empty.
  const QString entry = item ? item->text() : QString();
  TxtRegister->setText(RegisterEditor::RegisterOfEntry(entry));
  if (!TxtRegister->text().isEmpty()) ShowDataType();
  if (item) {
    SuppressEventsGuard quiet(kSuppressRegEditSearch);
    TxtSearchReg->setText(entry);
  }
  LstRegister->hide();
  TxtSearchReg->setFocus();
}

bool frmRegRW::eventFilter(QObject* watched, QEvent* event) {
  // Clicks on the four header labels close the list and are still passed on.
  if (event->type() == QEvent::MouseButtonPress &&
      (watched == Label3 || watched == Label4 || watched == LblSerial || watched == LblSlave)) {
    HideList();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+D works from any control in the window.
  if (key->key() == Qt::Key_D && (key->modifiers() & Qt::ControlModifier)) {
    // The direct message window, reached by name: it lies in another tool-window folder.
    if (const WindowTable::Row* row = WindowTable::ByShortName(QStringLiteral("Direct"))) {
      QWidget& direct = row->window();
      direct.show();
      direct.raise();
      direct.repaint();
    }
    return true;
  }
  // Escape acts as the OK button, which also ends a running read or write.
  if (key->key() == Qt::Key_Escape) {
    BtnOK->click();
    return true;
  }
  if (watched == TxtSearchReg) {
    if (IsEnter(key->key())) {
      // Enter takes the highlighted entry but then restores what the user typed and the caret
      // position, so typing can go on. TakeEntry has already replaced the text and moved the focus
      // here.
      const int caret = TxtSearchReg->cursorPosition();
      const QString typed = TxtSearchReg->text();
      TakeEntry();
      {
        // Signals are blocked so that restoring the text does not trigger a search on its own.
        const QSignalBlocker once(TxtSearchReg);
        TxtSearchReg->setText(typed);
      }
      TxtSearchReg_Change();  // putting the text back searches again from the taken entry
      TxtSearchReg->setCursorPosition(caret);
      return true;
    }
    return SearchKey(key->key(), key->modifiers());
  }
  // Enter in the value box, or in its line edit, writes the value unless the board is resetting;
  // the key is consumed either way.
  if ((watched == CmbValue || watched == CmbValue->lineEdit()) && IsEnter(key->key())) {
    if (!resetting_) BtnWrite_Click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// A click on a bare part of the window closes the list.
void frmRegRW::mousePressEvent(QMouseEvent* event) {
  HideList();
  QWidget::mousePressEvent(event);
}

void frmRegRW::changeEvent(QEvent* event) {
  // The list also closes when the window stops being the active one.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) HideList();
  QWidget::changeEvent(event);
}
