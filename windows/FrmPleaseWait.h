#pragma once
#include <QWidget>

class QLabel;

// The wait window: one bold, centred, word-wrapping line filled in by the caller.
class FrmPleaseWait : public QWidget {
  Q_OBJECT
 public:
  explicit FrmPleaseWait(QWidget* parent = nullptr);

  QLabel* LblInfo;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
