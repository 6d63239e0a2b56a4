#pragma once
#include <QWidget>

class QLabel;

// The alarm window: red, with the two alarm lines that the alarm check shows.
class FrmAlert : public QWidget {
  Q_OBJECT
 public:
  explicit FrmAlert(QWidget* parent = nullptr);

  QLabel* LblLimitsAlarm;
  QLabel* LblSystemAlarm;
};
