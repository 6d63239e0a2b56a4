#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("Varnel V6.2");
  w.show();
  return app.exec();
}
