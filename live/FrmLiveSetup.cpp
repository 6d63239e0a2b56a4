/*
 * Builds a fixed-size dialog of log settings (the interval, the file name, the file layout and the
 * workbook choice) in a grid, and hands them out as a LiveLogSettings snapshot through Settings().
 * Two entry filters watch the name and interval boxes: on focus loss the name is checked and the
 * interval is clamped. OK only hides the dialog, so the values stay in the controls for the next
 * read.
 */
#include "live/FrmLiveSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/Globals.h"
#include "live/LiveSetup.h"
#include "platform/Dialogs.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/EntryFilter.h"
#include "platform/forms/OptionGroup.h"

namespace {

// Values the OptionGroup uses for the two layout buttons. Settings reports notepad only when the
// second is selected, and the constructor selects the first, so the Excel layout is the default.
constexpr int kExcelLayout = 0;
constexpr int kNotepadLayout = 1;

}  // namespace

FrmLiveSetup::FrmLiveSetup(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmLiveSetup"));
  setWindowTitle(QStringLiteral("Live Display Setup"));
  setFont(DesignedFont(8.25, true));

  Label1 = Named(new QLabel(QStringLiteral("Log frequency (secs): "), this), "Label1");
  TxtSecs = Named(new QLineEdit(QStringLiteral("1"), this), "TxtSecs");
  // Four characters cap what can be typed; TxtSecs_LostFocus then passes the text through
  // ClampLogInterval when focus leaves.
  TxtSecs->setMaxLength(4);
  TxtSecs->setFixedWidth(60);
  BtnLogToFile = Named(new QCheckBox(QStringLiteral("Log to file"), this), "BtnLogToFile");
  Label2 = Named(new QLabel(QStringLiteral("Filename:"), this), "Label2");
  TxtFilename = Named(new QLineEdit(this), "TxtFilename");
  TxtFilename->setMinimumWidth(300);
  BtnBrowse = Named(new QPushButton(QStringLiteral("Browse"), this), "BtnBrowse");
  Label4 = Named(new QLabel(QStringLiteral("File format:"), this), "Label4");
  BtnExcel = Named(new QRadioButton(QStringLiteral("Excel (tab delimiters)"), this), "BtnExcel");
  BtnNotepad = Named(new QRadioButton(QStringLiteral("Notepad (spaced)"), this), "BtnNotepad");
  btnLogToExcel = Named(new QCheckBox(QStringLiteral("Log to Excel"), this), "btnLogToExcel");
  BtnOK = Named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
  // Escape presses OK, which only hides the window, so closing by keyboard keeps every entered
  // value.
  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));

  format_ = new OptionGroup(this);
  format_->Add(BtnExcel, kExcelLayout);
  format_->Add(BtnNotepad, kNotepadLayout);
  format_->Select(kExcelLayout);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(TxtSecs, 0, 1, Qt::AlignLeft);
  grid->addWidget(BtnLogToFile, 1, 0);
  grid->addWidget(btnLogToExcel, 1, 1);
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(TxtFilename, 2, 1, 1, 2);
  grid->addWidget(BtnBrowse, 2, 3);
  grid->addWidget(Label4, 3, 0);
  grid->addWidget(BtnExcel, 3, 1);
  grid->addWidget(BtnNotepad, 3, 2);
  grid->addWidget(BtnOK, 4, 3);
  // Taken after every widget is in the grid, so the size hint covers all five rows and the dialog
  // cannot be resized.
  setFixedSize(sizeHint());

  // The file name keeps the letters as typed; Enter does nothing; select-all,
  // paste and the other editing keys work as in any text box.
  auto* nameFilter = new EntryFilter(TxtFilename);
  // Without this call only the keys the filter handles itself would reach the box; this lets
  // select-all, paste and the other editing keys through.
  nameFilter->LetOtherKeysPass();
  connect(nameFilter, &EntryFilter::FocusLost, this, &FrmLiveSetup::TxtFilename_LostFocus);
  // The interval box accepts only the characters LogIntervalKey approves.
  auto* secsFilter = new EntryFilter(TxtSecs, [](QChar c) { return LogIntervalKey(c); });
  connect(secsFilter, &EntryFilter::FocusLost, this, &FrmLiveSetup::TxtSecs_LostFocus);
  connect(BtnBrowse, &QPushButton::clicked, this, &FrmLiveSetup::BtnBrowse_Click);
  connect(BtnOK, &QPushButton::clicked, this, &QWidget::hide);
}

// Reads the controls at call time. secs is passed as text, and it reflects a clamp only if focus
// has already left the box.
LiveLogSettings FrmLiveSetup::Settings() const {
  LiveLogSettings s;
  s.logToFile = BtnLogToFile->isChecked();
  s.filename = TxtFilename->text();
  s.secs = TxtSecs->text();
  s.notepad = format_->IsSelected(kNotepadLayout);
  s.logToExcel = btnLogToExcel->isChecked();
  return s;
}

void FrmLiveSetup::FocusFilename() { TxtFilename->setFocus(); }

void FrmLiveSetup::BtnBrowse_Click() {
  const QString chosen = Dialogs::GetOpenFileName(QStringLiteral("Select filename"), TxtFilename->text(),
                                                  QStringLiteral("Text files (*.TXT);;All files (*.*)"));
  // A cancelled dialog returns an empty name, which leaves the typed name as it was.
  if (!chosen.isEmpty()) TxtFilename->setText(chosen);
  TxtFilename->setFocus();
}

void FrmLiveSetup::TxtFilename_LostFocus() {
  QString name = TxtFilename->text();
  // Empty names are not checked at all, and a set gEntryHandled also skips the check.
  if (name.isEmpty() || gEntryHandled) return;
  const bool ok = CheckLogFileName(name);
  // The box gets name again whether or not the check passed; on failure focus returns so the user
  // must correct the name before moving on.
  TxtFilename->setText(name);
  if (!ok) {
    TxtFilename->setFocus();
    return;
  }
  // A valid name ticks Log to file, unless focus went to a check box, so clicking a check box such
  // as Log to file itself is not overridden.
  if (!qobject_cast<QCheckBox*>(QApplication::focusWidget())) BtnLogToFile->setChecked(true);
}

// Clamping on leaving the box, not per key, lets partial values be typed.
void FrmLiveSetup::TxtSecs_LostFocus() { TxtSecs->setText(ClampLogInterval(TxtSecs->text())); }
