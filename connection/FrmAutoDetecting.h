#pragma once
#include <QWidget>

class PictureBox;
struct SweepProgress;
class QLabel;
class QPushButton;

// The progress window of the slave-address sweep: the address being probed,
// a progress bar and Cancel, which stops the sweep before its next address.
class FrmAutoDetecting : public QWidget {
  Q_OBJECT
 public:
  explicit FrmAutoDetecting(QWidget* parent = nullptr);

  // Blank label and an empty (white) bar.
  void StartProgress();
  // The address being probed, shown at once.
  void ShowAddress(int address);
  // The bar filled in red for `done` of `total` addresses.
  void ShowProgress(int done, int total);
  // A step of the sweep: its start (blank, shown whole at once), the address
  // being probed and the addresses done; the other steps are not shown here.
  void ApplySweep(const SweepProgress& progress);

  QLabel* Label1;
  QLabel* LblSlave;
  PictureBox* PicProgress;
  QPushButton* BtnCancel;

 private:
  // The drawable width and height of the bar, in pixels.
  int BarWidth() const;
  int BarHeight() const;
};
