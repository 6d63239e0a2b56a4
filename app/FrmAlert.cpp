#include "app/FrmAlert.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "app/AlarmAlert.h"
#include "windows/WindowServices.h"

namespace {

// Shows the window over the main window without taking the focus from the
// window the user works in.
void showWithoutActivating(QWidget& alert) {
  const QPointer<QWidget> working = QApplication::activeWindow();
  CentreFormOverMain(&alert);
  alert.setAttribute(Qt::WA_ShowWithoutActivating);
  alert.show();
  alert.repaint();
  // Some platforms and window managers activate every new window whatever it
  // asks for: hand the focus back to the window the user works in.
  if (working && working != &alert) working->activateWindow();
}

}  // namespace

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

void FrmAlert::Apply(const AlarmAlert& alert) {
  LblLimitsAlarm->setVisible(alert.limitsLine);
  LblSystemAlarm->setVisible(alert.systemLine);
  if (alert.appear) showWithoutActivating(*this);
  if (alert.recentre) CentreFormOverMain(this);
  if (alert.disappear) hide();
}
