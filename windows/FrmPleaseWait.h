#pragma once
#include <QWidget>

class QLabel;

// The wait window: one bold, centred, word-wrapping line filled in by the caller.
class FrmPleaseWait : public QWidget {
  Q_OBJECT
 public:
  explicit FrmPleaseWait(QWidget* parent = nullptr);

  // The line to show, in a window of that height (in twips).
  void SetMessage(const QString& text, int heightTwips);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* LblInfo;
};
