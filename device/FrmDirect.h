#pragma once
#include <QWidget>

// The direct message window.
// Only what other windows already use is here; the window's own issue builds the rest.
class FrmDirect : public QWidget {
  Q_OBJECT

 public:
  explicit FrmDirect(QWidget* parent = nullptr);
};
