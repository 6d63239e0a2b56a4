/*
 * Shows a frameless square splash window and paints it as a vertical blue gradient. The program
 * name is drawn large in white above the centre, with a description and the application title
 * below it. CentreOnScreen places it within its screen's available area, falling back to the
 * primary screen.
 */
#include "app/FrmSplashScreen.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "app/AppTitle.h"
#include "platform/Twips.h"

namespace {
// One side of the square, converted from twips at compile time.
constexpr int kSide = Twips::ToPixels(9630);
}  // namespace

FrmSplashScreen::FrmSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FrmSplashScreen"));
  setFixedSize(kSide, kSide);
}

void FrmSplashScreen::CentreOnScreen() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  // With no screen known, the window stays where it is.
  if (!s) return;
  const QRect area = s->availableGeometry();
  move(area.center() - rect().center());
}

void FrmSplashScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient sky(0, 0, 0, height());
  sky.setColorAt(0.0, QColor(0, 51, 102));
  sky.setColorAt(1.0, QColor(0, 128, 160));
  p.fillRect(rect(), sky);

  p.setPen(Qt::white);
  QFont big = font();
  big.setPointSize(48);
  big.setBold(true);
  p.setFont(big);
  // Cutting a third off the bottom raises the name above the centre; the smaller text below starts
  // a sixth further down.
  p.drawText(rect().adjusted(0, 0, 0, -kSide / 3), Qt::AlignCenter, QStringLiteral("Varnel"));

  QFont small = font();
  small.setPointSize(16);
  p.setFont(small);
  p.drawText(rect().adjusted(0, kSide / 6, 0, 0), Qt::AlignCenter,
             QStringLiteral("Density and viscosity meter configuration\n%1").arg(kApplicationTitle));
}
