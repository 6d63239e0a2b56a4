#pragma once
#include <QWidget>

// The live-display graph window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmGraph : public QWidget {
  Q_OBJECT

 public:
  explicit FrmGraph(QWidget* parent = nullptr);
};
