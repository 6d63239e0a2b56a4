#pragma once
#include <QWidget>
#include <array>
#include <functional>

#include "live/LiveGraph.h"

class OptionGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The plot area of the graph: white, with the trace drawn in black.
class GraphPicture : public QWidget {
  Q_OBJECT
 public:
  GraphPicture(const LiveGraph& graph, QWidget* parent);
  // Clears the picture; it stays clear until the next point is plotted.
  void Clear();
  void Redraw();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const LiveGraph& graph_;
  bool cleared_ = true;
};

// "Graph Live": the strip chart of the live display's graphed quantity, its
// limits by percentage or offset and the number of points across it.
class FrmGraph : public QWidget {
  Q_OBJECT

 public:
  explicit FrmGraph(QWidget* parent = nullptr);

  LiveGraph& Graph() { return graph_; }

  // New limits around the graphed slot's current value, and the labels.
  void SetGraphScale();
  // Adds a value of the graphed slot and redraws the trace.
  void PlotGraphValue(const QVariant& value);
  // A fresh trace: the picture cleared, the first column, new limits.
  void Restart();
  // The title over the trace and the units of its limits.
  void SetCaptions(const QString& title, const QString& units);
  void SetUnits(const QString& units);

  // Where the graph reads the live display's form (the graphed slot's value
  // and name) when it sets its limits; an empty form until one is installed.
  static void SetLiveDisplayForm(std::function<LiveDisplayForm()> form);

  GraphPicture* PicGraph;
  QLabel *LblHigher, *LblLower, *LblTitle;
  QGroupBox* Frame1;
  QRadioButton* BtnPercent;
  QLineEdit* TxtPercent;
  QLabel* Label2;
  QRadioButton* BtnOffset;
  QLineEdit* TxtOffset;
  QLabel* LblUnits;
  QGroupBox* Frame2;
  std::array<QRadioButton*, 4> BtnPoints{};
  QPushButton *BtnClear, *BtnOK;

 private:
  void TxtPercent_LostFocus();
  void BtnPoints_Click(int index);

  LiveGraph graph_;
  OptionGroup* limits_;
  OptionGroup* points_;
};
