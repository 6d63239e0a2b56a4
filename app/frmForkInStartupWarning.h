#pragma once
#include <QWidget>

class QLabel;
class QTimer;

// The notice shown while a fork baseboard's software initialises. It gives
// up after 15 s, so that a board stuck in that state does not keep it up.
class frmForkInStartupWarning : public QWidget {
  Q_OBJECT

 public:
  explicit frmForkInStartupWarning(QWidget* parent = nullptr);

  static constexpr int kGiveUpMs = 15000;

  // Clears the give-up flag and starts the give-up timer.
  void BeginTiming();
  // Stops the give-up timer.
  void EndTiming();
  bool TimeToGiveUp() const { return bGiveUp_; }

  // The give-up timer's tick.
  void tmrGiveUp_Timer();

  QLabel* Label1;
  QTimer* tmrGiveUp;

 private:
  bool bGiveUp_ = false;
};
