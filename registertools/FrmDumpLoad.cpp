/*
 * Builds the Register Dump/Load dialog from twip coordinates and serves as the window that the
 * dump and load commands run against. Clicks on the buttons and on the direction pictures go to
 * the DumpLoadCommands functions, which report back through this class's overrides. SetDumping
 * swaps OK for ABORT and disables Dump and Load, UpdateProgress moves the progress box, and
 * SetWritingText fills the red status line. Two OptionGroups hold the file format and dump
 * contents choices that NotepadFormat and FullOutput report. For a health check,
 * PrepareForHealthCheck shows the window with Load disabled and the full output chosen, and
 * ReleaseFromHealthCheck enables Load again.
 */
#include "registertools/FrmDumpLoad.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <exception>

#include "base/Globals.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/ConnectedUnit.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/EntryFilter.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/TextColour.h"
#include "registertools/ConfigurationSummary.h"
#include "registertools/DumpLoadCommands.h"
#include "registertools/FrmList.h"
#include "windows/OperationStop.h"
#include "windows/PictureBox.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

// File-static, so one hook serves every FrmDumpLoad; while it is null, EndDiagnostics does
// nothing.
void (*diagnosticsEnd)() = nullptr;

// All sizes and positions in this file are twips, turned into pixels by Twips.
constexpr int kClientWidth = 6615;
constexpr int kClientHeight = 4095;
constexpr int kSideBarWidth = 375;
constexpr int kPictureSize = 420;

// Option ids of the two groups.
constexpr int kExcel = 0;
constexpr int kNotepad = 1;
constexpr int kFullOutput = 0;
constexpr int kSpecialList = 1;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int left, int top, int width) {
  // Every button is 435 twips high; with autoDefault off, taking the focus does not make a button
  // the default one.
  auto* button = Place(new QPushButton(text, parent), name, left, top, width, 435);
  button->setAutoDefault(false);
  return button;
}

// A picture that stands for its button: disk, arrow and unit, in the
// direction the data goes.
QLabel* Picture(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, int left, int top) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(name);
  picture->setGeometry(Twips::Rect(left, top, kPictureSize, kPictureSize));
  picture->setAlignment(Qt::AlignCenter);
  // The pixmap is 4 pixels smaller than the label's square, so the icon sits inside it.
  const int size = Twips::ToPixels(kPictureSize) - 4;
  picture->setPixmap(parent->style()->standardIcon(icon).pixmap(size, size));
  picture->setCursor(Qt::PointingHandCursor);
  return picture;
}

void UnexpectedError(const std::exception& e) {
  // "\r" separates the lines of the message; the error number shown is always 0 here.
  Dialogs::MsgBox(QStringLiteral("Unexpected error occurred!\rError number 0:\r") + QString::fromLocal8Bit(e.what()),
                  Msg::Exclamation, "Error");
}

}  // namespace

FrmDumpLoad::FrmDumpLoad(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmDumpLoad"));
  setWindowTitle(QStringLiteral("Register Dump/Load"));
  setFixedSize(Twips::Size(kClientWidth, kClientHeight));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, kClientHeight));

  Label4 = Place(new QLabel(QStringLiteral("Slave address: "), this), "Label4", 480, 105, 1500, 255);
  LblSlave = Place(new QLabel(QString(), this), "LblSlave", 1980, 105, 900, 255);
  SetTextColour(LblSlave, kRed);
  Label3 = Place(new QLabel(QStringLiteral("Serial Number: "), this), "Label3", 3480, 105, 1560, 255);
  LblSerial = Place(new QLabel(QString(), this), "LblSerial", 5040, 105, 1455, 255);
  ShowConnectedUnitIn(LblSlave, LblSerial);
  SetTextColour(LblSerial, kRed);

  Label1 = Place(new QLabel(QStringLiteral("Filename: "), this), "Label1", 480, 555, 1020, 255);
  TxtFilename = new QLineEdit(this);
  TxtFilename->setObjectName(QStringLiteral("TxtFilename"));
  TxtFilename->setGeometry(Twips::Rect(1500, 495, 3780, 345));
  SetTextColour(TxtFilename, kBlue);
  BtnBrowse = Button(this, "BtnBrowse", QStringLiteral("Browse"), 5400, 480, 1095);

  Frame1 = Place(new QGroupBox(QStringLiteral("File Format"), this), "Frame1", 480, 930, 6015, 585);
  BtnExcel =
      Place(new QRadioButton(QStringLiteral("Excel (tab delimiters)"), Frame1), "BtnExcel", 240, 270, 2760, 255);
  BtnNotepad = Place(new QRadioButton(QStringLiteral("Notepad (spaced)"), Frame1), "BtnNotepad", 3240, 270, 2580, 255);

  // The two frames are drawn around their controls without holding them.
  fraLoadFromFile = Place(new QGroupBox(QString(), this), "fraLoadFromFile", 480, 1620, 2280, 1680);
  Frame2 = Place(new QGroupBox(QString(), this), "Frame2", 2880, 1620, 3615, 1680);

  const QStyle::StandardPixmap loadIcons[] = {QStyle::SP_DriveFDIcon, QStyle::SP_ArrowRight, QStyle::SP_ComputerIcon};
  const QStyle::StandardPixmap dumpIcons[] = {QStyle::SP_ComputerIcon, QStyle::SP_ArrowRight, QStyle::SP_DriveFDIcon};
  for (int i = 0; i < 3; ++i) {
    // The load pictures sit 600 twips apart (720, 1320, 1920) and the dump pictures 450 apart
    // (3000, 3450, 3900); their names count from 1.
    PicLoad[i] = Picture(this, QStringLiteral("PicLoad%1").arg(i + 1), loadIcons[i], 720 + 600 * i, 1860);
    PicDump[i] = Picture(this, QStringLiteral("PicDump%1").arg(i + 1), dumpIcons[i], 3000 + 450 * i, 1860);
    // Filtered so that a mouse release on a picture acts like a press of its button (see
    // eventFilter).
    PicLoad[i]->installEventFilter(this);
    PicDump[i]->installEventFilter(this);
  }
  BtnLoad = Button(this, "BtnLoad", QStringLiteral("Load from file"), 660, 2640, 1920);
  BtnDump = Button(this, "BtnDump", QStringLiteral("Dump to file"), 3000, 2640, 1320);

  FraContents = Place(new QGroupBox(QStringLiteral("Dump contents"), this), "FraContents", 4440, 1740, 1995, 1440);
  BtnFullOutput =
      Place(new QRadioButton(QStringLiteral("Full output"), FraContents), "BtnFullOutput", 120, 300, 1830, 255);
  BtnSpecialList =
      Place(new QRadioButton(QStringLiteral("Special list only"), FraContents), "BtnSpecialList", 120, 600, 1830, 255);
  // Watched so that a mouse release on this option enables Configure.
  BtnSpecialList->installEventFilter(this);
  BtnConfigureList = Button(FraContents, "BtnConfigureList", QStringLiteral("Configure..."), 120, 930, 1440);

  LblWriting = Place(new QLabel(QString(), this), "LblWriting", 480, 3375, 3855, 255);
  SetTextColour(LblWriting, kRed);
  PicProgress = Place(new PictureBox(this), "PicProgress", 480, 3645, 3855, 375);
  PicProgress->hide();

  BtnOK = Button(this, "BtnOK", QStringLiteral("OK"), 5295, 3585, 1200);

  format_ = new OptionGroup(this);
  format_->Add(BtnExcel, kExcel);
  format_->Add(BtnNotepad, kNotepad);
  format_->Select(kExcel);
  contents_ = new OptionGroup(this);
  contents_->Add(BtnFullOutput, kFullOutput);
  contents_->Add(BtnSpecialList, kSpecialList);
  // Only the full output changes Configure here; choosing the special list with the keyboard
  // leaves Configure as it was.
  connect(contents_, &OptionGroup::clicked, this, [this](int id) {
    if (id == kFullOutput) BtnConfigureList->setEnabled(false);
  });
  contents_->Select(kFullOutput);
  BtnConfigureList->setEnabled(true);  // enabled at start, though the full output is chosen

  filenameFilter_ = new EntryFilter(TxtFilename);
  // A file name is free text: select-all, paste and the other editing keys work.
  filenameFilter_->LetOtherKeysPass();
  connect(filenameFilter_, &EntryFilter::FocusLost, this, &FrmDumpLoad::TxtFilename_LostFocus);

  connect(BtnBrowse, &QPushButton::clicked, this, &FrmDumpLoad::BtnBrowse_Click);
  connect(BtnDump, &QPushButton::clicked, this, &FrmDumpLoad::BtnDump_Click);
  connect(BtnLoad, &QPushButton::clicked, this, &FrmDumpLoad::BtnLoad_Click);
  connect(BtnConfigureList, &QPushButton::clicked, this, &FrmDumpLoad::BtnConfigureList_Click);
  // OperationStop treats BtnOK as a stop control only while its caption reads ABORT.
  OperationStop::DeclareControl(BtnOK, {[this] { return BtnOK->text() == QStringLiteral("ABORT"); }});
  connect(BtnOK, &QPushButton::clicked, this, &FrmDumpLoad::BtnOK_Click);
}

void FrmDumpLoad::UpdateState(bool& bForHealthCheck) {
  const DumpLoadState state = DecideDumpLoadState(bForHealthCheck, gConnectedUnit().UnitType());
  fraLoadFromFile->setEnabled(state.loadFrameEnabled);
  BtnSpecialList->setVisible(state.listControlsVisible);
  BtnConfigureList->setVisible(state.listControlsVisible);
  // Only a dynamic unit forces the full output; otherwise the user's earlier choice stays.
  if (state.selectFullOutput) contents_->Select(kFullOutput);
}

void FrmDumpLoad::FocusFilename() { TxtFilename->setFocus(Qt::OtherFocusReason); }

QString FrmDumpLoad::FileName() const { return TxtFilename->text(); }

void FrmDumpLoad::PrepareForHealthCheck() {
  // UpdateState takes its flag by non-const reference, so a local is passed.
  bool forHealthCheck = true;
  UpdateState(forHealthCheck);
  BtnLoad->setEnabled(false);
  // Its OK reads "ABORT" only while the dump runs (the dump driver's doing).
  show();
  raise();
  activateWindow();
  // click() rather than setting the check state, so the option's click handling runs as it would
  // for the user, and Configure is disabled.
  if (!BtnFullOutput->isChecked()) BtnFullOutput->click();
  repaint();
  FocusFilename();
}

void FrmDumpLoad::ReleaseFromHealthCheck() {
  BtnLoad->setEnabled(true);
  // Restores the caption in case the health check left it reading otherwise.
  BtnOK->setText(QStringLiteral("OK"));
}

void FrmDumpLoad::FocusDump() {
  if (isVisible()) BtnDump->setFocus();
}

void FrmDumpLoad::TxtFilename_LostFocus() {
  // Dump and Load check the name themselves before they use it: leaving the
  // box for one of them must not name a bad name a second time.
  const QWidget* next = QApplication::focusWidget();
  // While focus is lost, focusWidget is the widget that gains it, so moving from the box to Dump
  // or Load skips this check and leaves it to their own.
  if (next == BtnDump || next == BtnLoad) return;
  CheckFilename();
}

bool FrmDumpLoad::CheckFilename() {
  QString name = TxtFilename->text();
  const bool usable = CheckFilenameOnLeave(name);
  // Written back because CheckFilenameOnLeave may have appended ".TXT".
  TxtFilename->setText(name);
  if (!usable) FocusFilename();
  return usable;
}

void FrmDumpLoad::BtnBrowse_Click() {
  try {
    const QString chosen = Dialogs::GetFileName(QStringLiteral("Select filename"), TxtFilename->text(),
                                                QStringLiteral("Text files (*.TXT *.txt);;All files (*)"));
    if (!chosen.isEmpty()) TxtFilename->setText(chosen);
  } catch (const std::exception& e) {
    UnexpectedError(e);
  }
  FocusFilename();
}

void FrmDumpLoad::BtnDump_Click() {
  if (!CheckFilename()) return;
  // The dump lets window events run while progress is shown, so the window may be deleted before
  // DumpToFile returns; self is tested before the name box is touched.
  QPointer<FrmDumpLoad> self(this);
  QString name = TxtFilename->text();
  if (!DumpToFile(name, *this) && self) FocusFilename();
}

void FrmDumpLoad::BtnLoad_Click() {
  if (!CheckFilename()) return;
  QString name = TxtFilename->text();
  bool go = false;
  if (!ConfirmLoad(name, go)) {
    FocusFilename();
    return;
  }
  if (!go) return;
  // Other forms are hidden before the load starts; the questions have already been answered by
  // then.
  HideOtherForms(QStringLiteral("DumpLoad"));
  LoadFromFile(name, *this);
}

void FrmDumpLoad::BtnConfigureList_Click() {
  Window<FrmList>().ShowGroups();
}

void FrmDumpLoad::BtnOK_Click() {
  if (OkPressed(BtnOK->text())) hide();
}

bool FrmDumpLoad::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    // Only a mouse selection of the list option enables its Configure button.
    if (watched == BtnSpecialList) BtnConfigureList->setEnabled(true);
    for (QLabel* picture : PicDump)
      if (watched == picture && BtnDump->isEnabled()) BtnDump_Click();
    for (QLabel* picture : PicLoad)
      if (watched == picture && BtnLoad->isEnabled()) BtnLoad_Click();
  }
  // The event is passed on, not consumed, so the option still gets its own release.
  return QWidget::eventFilter(watched, event);
}

bool FrmDumpLoad::NotepadFormat() const { return format_->IsSelected(kNotepad); }

bool FrmDumpLoad::FullOutput() const { return contents_->IsSelected(kFullOutput); }

QStringList FrmDumpLoad::OutputList() const { return DumpOutputListEntries(); }

void FrmDumpLoad::SetDumping(bool dumping) {
  // Counts only changes from dumping to idle, so repeated calls to SetDumping(false) count one
  // ended dump.
  if (dumping_ && !dumping) ++dumpsEnded_;
  dumping_ = dumping;
  if (dumping) Cursor::SetHourglass();
  BtnDump->setEnabled(!dumping);
  BtnLoad->setEnabled(!dumping);
  BtnOK->setText(dumping ? QStringLiteral("ABORT") : QStringLiteral("OK"));
  PicProgress->setVisible(dumping);
  // The cursor is set to default only when idle, after the buttons and progress box are updated.
  if (!dumping) Cursor::SetDefault();
}

void FrmDumpLoad::UpdateProgress(int16_t step) {
  // Held across the step: the window may be closed while events run.
  const QPointer<PictureBox> box = PicProgress;
  UpdateProgressBar(box, step);
}

void FrmDumpLoad::DumpConfigurationSummary(const DumpProgress& progress) {
  ::DumpConfigurationSummary(progress, {gConnectedUnit().SlaveAddressText(), gConnectedUnit().SerialNumberText()});
}

void FrmDumpLoad::SetDiagnosticsEnd(void (*end)()) { diagnosticsEnd = end; }

void FrmDumpLoad::EndDiagnostics() {
  if (diagnosticsEnd) diagnosticsEnd();
}

void FrmDumpLoad::SetOkCaption(const QString& caption) { BtnOK->setText(caption); }

void FrmDumpLoad::SetWritingText(const QString& text) { LblWriting->setText(text); }

// Hides only the progress box; the buttons and the OK caption are left as they are.
void FrmDumpLoad::HideProgress() { PicProgress->hide(); }
