#pragma once
#include <QWidget>

class QLabel;
struct AlarmAlert;

// The alarm window: red, with the two alarm lines that the alarm check shows.
class FrmAlert : public QWidget {
  Q_OBJECT
 public:
  explicit FrmAlert(QWidget* parent = nullptr);

  // Shows the lines the alarm check decided on and appears, moves or goes as it says.
  void Apply(const AlarmAlert& alert);

  QLabel* LblLimitsAlarm;
  QLabel* LblSystemAlarm;
};
