#pragma once
#include <QWidget>

// The live-display graph window.
// A least form: the controls and operations that other windows use.
class FrmGraph : public QWidget {
  Q_OBJECT

 public:
  explicit FrmGraph(QWidget* parent = nullptr);
};
