#pragma once
#include <QObject>
#include <QPoint>
#include <QString>
#include <array>

class QLabel;
class QWidget;
class ClickableLabel;

// The tool-window commands behind the launcher pictures.
enum class LauncherCommand {
  Communications,
  BoardConfiguration,
  DataLogging,
  RegisterDumpLoad,
  TransducerDetails,
  Diagnostics,
  Exit,
};

// The main window's launcher: seven picture buttons with drop shadows and
// caption labels laid out on the window's client area. It lights up the
// picture or label under the pointer, describes the command in the status
// panel, moves a pressed picture slightly and reports the commands. The
// exit picture, its shadow and its label exist but stay hidden.
class Launcher : public QObject {
  Q_OBJECT
 public:
  // Builds the controls on `host` (the client area) and watches its pointer
  // movement: moving over the bare host resets every highlight.
  explicit Launcher(QWidget* host);

  // Status text "   ", every picture's normal image, caption labels plain.
  void ResetLauncherHover();

  bool LabelHighlighted() const { return labelHighlighted_; }
  // The saved left and top of a pressed picture; (-999, -999) when none is pressed.
  QPoint SavedPosition() const { return saved_; }

  static constexpr int kNoPress = -999;
  static const QString kNoStatusText;  // three blanks

 signals:
  void statusText(const QString& text);
  void command(LauncherCommand which);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    LauncherCommand command;
    QString pictureName;
    ClickableLabel* picture = nullptr;
    QLabel* shadow = nullptr;
    ClickableLabel* label = nullptr;
    QString hoverText;
  };

  void BuildItems(QWidget* host);
  void PictureHover(Item& item);
  void LabelHover(Item& item);
  void PicturePressed(Item& item);
  void PictureReleased(Item& item);
  bool IsExit(const Item& item) const { return item.command == LauncherCommand::Exit; }

  QWidget* host_;
  std::array<Item, 7> items_;
  bool labelHighlighted_ = false;
  QPoint saved_{kNoPress, kNoPress};
};
