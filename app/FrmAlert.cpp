#include "app/FrmAlert.h"

#include <QLabel>

FrmAlert::FrmAlert(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FrmAlert");
  setWindowTitle("ALARM!");
  setFixedSize(360, 90);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(255, 0, 0));
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  setAutoFillBackground(true);
  auto line = [this](const char* name, const char* text, int top) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(8, top, 344, 24);
    l->hide();
    return l;
  };
  LblLimitsAlarm = line("LblLimitsAlarm", "LIMITS ALARM flagged - see Diagnostics/Status", 16);
  LblSystemAlarm = line("LblSystemAlarm", "SYSTEM ALARM flagged - see Diagnostics/Status", 48);
}
