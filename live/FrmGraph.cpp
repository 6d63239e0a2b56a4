#include "live/FrmGraph.h"



FrmGraph::FrmGraph(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmGraph"));
}
