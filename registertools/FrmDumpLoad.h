#pragma once
#include <QWidget>
#include <array>

#include "registertools/DumpDriver.h"
#include "registertools/RegisterLoadWindow.h"

namespace com {
class ControlHost;
}

class EntryFilter;
class OptionGroup;
class PictureBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The register dump and load window "Register Dump/Load": the file name, its
// cell format and contents, the dump and the load of the connected unit, and
// the OK button that reads "ABORT" while either runs. Its decisions live in
// DumpLoadCommands; the dump driver and the load reach it through the two
// interfaces it implements.
class FrmDumpLoad : public QWidget, public DumpDriverWindow, public RegisterLoadWindow {
  Q_OBJECT

 public:
  explicit FrmDumpLoad(QWidget* parent = nullptr);

  // Fits the window to its purpose (the health check's dump leaves the load
  // frame disabled) and to the unit, without reading any register.
  void UpdateState(bool& bForHealthCheck);
  // The focus in the file-name box.
  void FocusFilename();
  QString FileName() const;
  // For the health check's dump: fitted (Load disabled, full output chosen)
  // and shown in front with the focus in the file-name box.
  void PrepareForHealthCheck();
  // After the health check, whatever it did: Load enabled, OK reading "OK".
  void ReleaseFromHealthCheck();
  // The focus on Dump, when the window is shown (back from the output list).
  void FocusDump();

  void BtnBrowse_Click();
  void BtnDump_Click();
  void BtnLoad_Click();
  void BtnConfigureList_Click();
  void BtnOK_Click();

  // DumpDriverWindow
  bool NotepadFormat() const override;
  bool FullOutput() const override;
  QStringList OutputList() const override;
  void SetDumping(bool dumping) override;
  // Dumps that ran and ended (stopped or not) since the window was made.
  int DumpsEnded() const { return dumpsEnded_; }
  void UpdateProgress(int16_t step) override;
  void DumpConfigurationSummary(const DumpProgress& progress) override;
  // The same end as the diagnostics window's OK: the windows opened from it
  // close, and the unit gets its averaging back and its fixes released.
  void EndDiagnostics() override;
  // The diagnostics lie above this folder: start-up installs their end.
  static void SetDiagnosticsEnd(void (*end)());

  // RegisterLoadWindow
  void SetOkCaption(const QString& caption) override;
  void SetWritingText(const QString& text) override;
  void HideProgress() override;

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* Label4;
  QLabel* LblSlave;
  QLabel* Label3;
  QLabel* LblSerial;
  QLabel* Label1;
  QLineEdit* TxtFilename;
  QPushButton* BtnBrowse;
  QGroupBox* Frame1;
  QRadioButton* BtnExcel;
  QRadioButton* BtnNotepad;
  QGroupBox* fraLoadFromFile;
  std::array<QLabel*, 3> PicLoad{};  // PicLoad1 to PicLoad3
  QPushButton* BtnLoad;
  QGroupBox* Frame2;
  std::array<QLabel*, 3> PicDump{};  // PicDump1 to PicDump3
  QPushButton* BtnDump;
  QGroupBox* FraContents;
  QRadioButton* BtnFullOutput;
  QRadioButton* BtnSpecialList;
  QPushButton* BtnConfigureList;
  QLabel* LblWriting;
  PictureBox* PicProgress;
  QPushButton* BtnOK;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TxtFilename_LostFocus();
  // The name box's check of a name about to be left or used; false (with
  // its message shown and the focus back in the box) for a name that cannot be.
  bool CheckFilename();

  OptionGroup* format_;
  OptionGroup* contents_;
  EntryFilter* filenameFilter_;
  bool dumping_ = false;
  int dumpsEnded_ = 0;
};
