#pragma once
#include <QWidget>

// The dump-list chooser.
// Only what other windows already use is here; the window's own issue builds the rest.
class FrmList : public QWidget {
  Q_OBJECT

 public:
  explicit FrmList(QWidget* parent = nullptr);
};
