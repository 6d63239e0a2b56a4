#pragma once
#include <QWidget>

// The splash window shown while the program starts: a picture only.
class FrmSplashScreen : public QWidget {
  Q_OBJECT

 public:
  explicit FrmSplashScreen(QWidget* parent = nullptr);

  // Centres the window on the screen that holds it.
  void CentreOnScreen();

 protected:
  void paintEvent(QPaintEvent* event) override;
};
