#pragma once
#include <QWidget>

#include "live/LiveDisplay.h"

class OptionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Live Display Setup": the interval, the log file and its layout, and the
// workbook. The live display reads its settings when it starts and ends.
class FrmLiveSetup : public QWidget {
  Q_OBJECT

 public:
  explicit FrmLiveSetup(QWidget* parent = nullptr);

  LiveLogSettings Settings() const;
  // Puts the caret in the log file's name.
  void FocusFilename();

  QLabel* Label1;
  QLineEdit* TxtSecs;
  QCheckBox* BtnLogToFile;
  QLabel* Label2;
  QLineEdit* TxtFilename;
  QPushButton* BtnBrowse;
  QLabel* Label4;
  QRadioButton* BtnExcel;
  QRadioButton* BtnNotepad;
  QCheckBox* btnLogToExcel;
  QPushButton* BtnOK;

  void BtnBrowse_Click();
  void TxtFilename_LostFocus();
  void TxtSecs_LostFocus();

 private:
  OptionGroup* format_;
};
