#pragma once
#include <QWidget>

class QPushButton;

// The progress window of the slave-address sweep. Only its Cancel button is
// here; the connection window's issue adds the rest.
class FrmAutoDetecting : public QWidget {
  Q_OBJECT
 public:
  explicit FrmAutoDetecting(QWidget* parent = nullptr);

  QPushButton* BtnCancel;
};
