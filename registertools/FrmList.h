#pragma once
#include <QWidget>

// The dump-list chooser.
// A least form: what other windows use.
class FrmList : public QWidget {
  Q_OBJECT

 public:
  explicit FrmList(QWidget* parent = nullptr);
};
