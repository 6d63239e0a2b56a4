#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class ClickableLabel;

// The About window: program name and version, and the maker's contact
// details with the web and e-mail addresses as links.
class FrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAbout(QWidget* parent = nullptr);

  bool IsWebLinkHighlighted() const { return webHighlighted_; }
  bool IsEMailLinkHighlighted() const { return emailHighlighted_; }
  // True once the window was closed from its title bar: it is then discarded.
  bool ClosedFromTitleBar() const { return closedFromTitleBar_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BtnOK_Click();
  void OpenWebSite();
  void OpenEMail();
  void HoverLink(bool web);
  void ClearLinkHighlights();
  void FitTitleFont();
  bool HandleKey(QKeyEvent* event);

  QLabel* picLogo_ = nullptr;
  QLabel* lblTitle_ = nullptr;
  ClickableLabel* lblWebSiteHyperlink_ = nullptr;
  ClickableLabel* lblEMailHyperlink_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  QList<QWidget*> clearsHighlights_;  // controls whose pointer movement ends a link highlight
  bool webHighlighted_ = false;
  bool emailHighlighted_ = false;
  bool closedFromTitleBar_ = false;
};

// Shows the About window modally over the active window and returns when it
// has been hidden again. The window is created on first use and kept; closed
// from its title bar it is created afresh next time.
void ShowAbout();

// The About window if it exists (tests).
FrmAbout* ExistingAboutWindow();
