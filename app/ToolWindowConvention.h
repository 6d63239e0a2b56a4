#pragma once
#include <QObject>

// The keyboard and mouse convention of the tool windows, as one filter over
// the whole application:
// - Alt pressed in a tool window: the main window takes the focus and its
//   menu bar becomes active (queued, after the key has been handled);
// - F1 released: the help contents; F12 released: the About window;
// - the pointer moving over a tool window's own surface clears the main
//   window's status text.
// The live display and the wait window follow only the mouse part.
class ToolWindowConvention : public QObject {
  Q_OBJECT
 public:
  explicit ToolWindowConvention(QObject* parent = nullptr);

  // Installs one instance on the application (idempotent).
  static void Install();

  static bool FollowsKeys(const QString& windowName);
  static bool FollowsMouse(const QString& windowName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
