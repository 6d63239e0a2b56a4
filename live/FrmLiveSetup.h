#pragma once
#include <QWidget>

// The live display's set-up window.
// Only what other windows already use is here; the window's own issue builds the rest.
class FrmLiveSetup : public QWidget {
  Q_OBJECT

 public:
  explicit FrmLiveSetup(QWidget* parent = nullptr);
};
