#pragma once
#include <QWidget>

class QComboBox;
class QPushButton;

// The connection window: port choice, auto-detection and the responder list, the one source of the selected slave address.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmComms : public QWidget {
  Q_OBJECT

 public:
  explicit FrmComms(QWidget* parent = nullptr);

  QComboBox* CmbResponses;
  QPushButton* BtnOK;
};
