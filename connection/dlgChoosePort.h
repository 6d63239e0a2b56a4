#pragma once
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QPushButton;
class QRadioButton;

// The port chooser of the direct message window: one of COM1 to COM8, or none.
// It is hidden, not destroyed, so its selection stays for the next use.
class dlgChoosePort : public QDialog {
  Q_OBJECT

 public:
  explicit dlgChoosePort(QWidget* parent = nullptr);

  // The chosen port 1 to 8, or 0 for none.
  int16_t GetChosenPort() const { return iChosenPort; }

  // Shows the window modally and returns when it is hidden again. Tests
  // replace the way it is run so that no real modal loop is entered.
  using ModalRunner = std::function<void(dlgChoosePort&)>;
  static void RunModal(dlgChoosePort& dialog);
  static void SetModalRunner(ModalRunner runner);  // empty: the real modal loop

  std::array<QRadioButton*, 8> btnCOM{};  // btnCOM1 .. btnCOM8
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  // Escape and the title bar's close act as Cancel.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int16_t iChosenPort = 0;
};
