/*
 * Builds a window from named controls. Each factory creates the widget with the window as parent,
 * sets its objectName and appends it to the window's layout, which is a new vertical one if the
 * window had none. SideBar keeps the bar out of the layout and holds it at the window's full
 * height with an event filter. It widens the layout's left margin by the bar's width so the other
 * controls start to its right.
 */
#include "base/NamedControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QEvent>
#include <QVBoxLayout>

#include "controls/sidebar/SideBarHost.h"
#include "platform/Twips.h"

namespace {
// The width is converted by Twips::ToPixels, and the same value sizes both the bar and the margin.
constexpr int kSideBarWidthTwips = 375;

// Keeps a side bar as tall as its window.
class SideBarFollower : public QObject {
 public:
  // The follower is parented to the bar, so it is deleted with it, and it sizes the bar once at
  // once.
  SideBarFollower(QWidget* window, QWidget* bar) : QObject(bar), window_(window), bar_(bar) {
    window->installEventFilter(this);
    follow();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) follow();
    // Returns false so the window still handles its own resize.
    return false;
  }

 private:
  void follow() { bar_->setGeometry(0, 0, Twips::ToPixels(kSideBarWidthTwips), window_->height()); }
  QWidget* window_;
  QWidget* bar_;
};
}  // namespace

NamedControls::NamedControls(QWidget* window) : window_(window) {
  layout_ = window->layout();
  if (!layout_) layout_ = new QVBoxLayout(window);
}

template <class C>
C* NamedControls::add(C* control, const QString& name) {
  control->setObjectName(name);
  layout_->addWidget(control);
  return control;
}

QLabel* NamedControls::Label(const QString& name, const QString& text) {
  return add(new QLabel(text, window_), name);
}

QPushButton* NamedControls::Button(const QString& name, const QString& text) {
  return add(new QPushButton(text, window_), name);
}

QComboBox* NamedControls::Combo(const QString& name) { return add(new QComboBox(window_), name); }

QLineEdit* NamedControls::TextBox(const QString& name) { return add(new QLineEdit(window_), name); }

QListWidget* NamedControls::List(const QString& name) { return add(new QListWidget(window_), name); }

com::ControlHost* NamedControls::SideBar() {
  com::ControlHost* bar = kssb::CreateSideBar(window_);
  new SideBarFollower(window_, bar);
  QMargins margins = layout_->contentsMargins();
  margins.setLeft(margins.left() + Twips::ToPixels(kSideBarWidthTwips));
  layout_->setContentsMargins(margins);
  return bar;
}
