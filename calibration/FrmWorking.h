#pragma once
#include <QWidget>
#include <array>
#include <map>
#include <vector>

#include "calibration/WorkingCopies.h"

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;
class QTabWidget;

// The working copies window "Working Copies": the working and write-protected
// copies of the unit's calibration factors side by side, one page a factor
// group, with the transfers between them. Its decisions and device traffic
// are in WorkingCopies.
class FrmWorking : public QWidget, private WorkingCopies::TransferView {
  Q_OBJECT

 public:
  explicit FrmWorking(QWidget* parent = nullptr);

  // Fits the pages and rows to the connected unit; reads no register.
  void UpdateState();
  // A queued press of OK, as the user's (back to the diagnostics once the
  // caller has returned to the event loop).
  void PressOk();

  // The value labels in control order: each carries its register in its tag
  // (the "Tag" property).
  const std::vector<QLabel*>& TaggedLabels() const { return taggedLabels_; }
  WorkingCopies::HeldCopies& Copies() { return copies_; }

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* LblSlave;
  QLabel* LblSerial;
  QTabWidget* TabFactors;
  QTabWidget* tabRanges;
  QTabWidget* tabKVRanges;
  QPushButton* BtnOK;

  QPushButton* BtnRestoreTrans;
  QPushButton* BtnReverseRestoreKFactors;
  QPushButton* BtnRestoreVisc;
  QPushButton* BtnReverseRestoreVFactors;
  QPushButton* BtnRestoreBoard;
  QPushButton* BtnReverseRestoreBoardFactors;
  QPushButton* btnRestoreKVFactors;
  QPushButton* btnReverseRestoreKVFactors;

  QLabel* LblK20ALegend;
  QLabel* LblK20BLegend;
  QLabel* LblK21ALegend;
  QLabel* LblK21BLegend;
  QLabel* LblAna2OffsetLegend;
  QLabel* LblAna2RangeLegend;
  QLabel* LblAna3OffsetLegend;
  QLabel* LblAna3RangeLegend;

  // The analogue output 2 and 3 rows' value labels (working, then write-protected).
  std::array<QLabel*, 4> Analogue2Values{};
  std::array<QLabel*, 4> Analogue3Values{};

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // TransferView
  void ShowCopy(int16_t reg, const QString& text) override;
  void Underline(int16_t reg, bool underlined) override;
  void EnableTransfers(bool enabled) override;

  // A page of a factor group: its rows, in two range pages (the inner tabs
  // returned) when `rangesName` is given, and its two transfer buttons.
  QTabWidget* AddPage(WorkingCopies::Group group, const QString& caption, const QString& rangesName,
                      QPushButton*& restore, const char* restoreName, QPushButton*& reverse, const char* reverseName);
  QWidget* NewPage(const QString& name);
  void BuildRows(QWidget* page, WorkingCopies::Group group, int range, int shift);
  QPushButton* TransferButton(QWidget* page, const char* name, const QString& caption, int left);
  QLabel* ValueLabel(int16_t reg) const;
  void Transfer(WorkingCopies::Group group, WorkingCopies::Direction direction);
  void BtnOK_Click();

  std::vector<QLabel*> taggedLabels_;
  std::map<int16_t, QLabel*> labelOfRegister_;
  std::vector<QPushButton*> transferButtons_;
  WorkingCopies::HeldCopies copies_;
  bool transferring_ = false;
};

// Clears every value label of the working copies window, then fills each
// one whose register applies to the unit from one read, label by label, and
// enables the window.
void RefreshWorkingValues();
