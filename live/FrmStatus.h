#pragma once
#include <QWidget>
#include <array>

namespace com {
class ControlHost;
}

class FilledShape;
class QGroupBox;
class QLabel;
class QPushButton;
struct StatusLampBits;

// The status-bit view "Status Live": the bits of status register 256, and
// the phase-locked-loop states of register 296 where the unit has it, as
// lamps with captions. Opened from the diagnostics window, refreshed by the
// diagnostics pass; its table is StatusBitTable.
class FrmStatus : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBits = 32;
  static constexpr int kPllBits = 10;

  explicit FrmStatus(QWidget* parent = nullptr);

  // Fits the lamps and the window's width to the connected unit.
  void UpdateState();
  // One refresh of the lamps (a caption shown disabled keeps its lamp off).
  void ShowLamps(const StatusLampBits& bits);
  // The third output's alarm row (bit 4) enabled only with a HART board fitted.
  void ShowHartBoardFitted(bool fitted);
  // A queued press of OK, as the user's.
  void PressOk();

  int FullWidth() const { return fullWidth_; }
  int NarrowWidth() const { return narrowWidth_; }

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* Label1;
  QLabel* LblSlave;
  QLabel* Label2;
  QLabel* LblSerial;

  QGroupBox* Frame3;  // General
  QGroupBox* Frame2;  // Limits
  QGroupBox* Frame1;  // System
  QGroupBox* fraDiags;
  // Indexed by bit; bits without a lamp stay empty.
  std::array<FilledShape*, kBits> ShpFlag{};
  std::array<QLabel*, kBits> LblFlags{};
  std::array<FilledShape*, kPllBits> shpFlag2{};
  std::array<QLabel*, kPllBits> lblFlags2{};

  QLabel* PicMoonPhase;
  QPushButton* BtnOK;

 private:
  void BtnOK_Click();
  void ArrangeRows();

  int fullWidth_ = 0;
  int narrowWidth_ = 0;
};
