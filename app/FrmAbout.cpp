/*
 * Builds and shows the About dialog: a fixed white window laid out in twips, with the program
 * title, a maker's notice, contact lines and two clickable links. An event filter on every child
 * sends Return, Enter and Escape to OK and tracks pointer movement, so that one link at a time
 * shows its hover look. The two highlight flags are kept in step with that look. ShowAbout keeps a
 * single instance in a guarded pointer, centres it over the active window and runs it modally.
 * After a close from the title bar it deletes the instance, so the next call builds a new one.
 */
#include "app/FrmAbout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "app/AppTitle.h"
#include "app/HoverLook.h"
#include "platform/ClickableLabel.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "windows/ImageStore.h"

namespace {

// Fictitious maker's details: the program names no real company.
const QString kNotice = QStringLiteral("Copyright \u00A9 Example Instruments Ltd.");
const QString kWebSite = QStringLiteral("www.example.com");
const QString kEMail = QStringLiteral("support@example.com");
const QString kPhone = QStringLiteral("+44 (0)1632 960000");
const QString kFax = QStringLiteral("+44 (0)1632 960001");
const QStringList kAddress = {QStringLiteral("Example Instruments Ltd."), QStringLiteral("1 Sample Street"),
                              QStringLiteral("Exampleton"), QStringLiteral("Exampleshire EX1 2MP"),
                              QStringLiteral("United Kingdom")};

// Guarded pointer: it becomes null once the dialog is deleted, which is how ShowAbout knows to
// build it anew.
QPointer<FrmAbout> gAbout;

}  // namespace

// A fixed-size dialog with a title bar, system menu and close button, but no minimise or maximise.
FrmAbout::FrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("FrmAbout");
  setWindowTitle(" ");
  setFixedSize(Twips::Size(4230, 5775));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  setMouseTracking(true);
  setFont(DesignedFont());

  // Places a label with its top-left corner at a point given in twips and sizes it to its text.
  auto label = [this](const char* name, const QString& text, int left, int top) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(Twips::Point(left, top));
    l->adjustSize();
    return l;
  };

  picLogo_ = new QLabel(this);
  picLogo_->setObjectName("picLogo");
  picLogo_->setPixmap(ImageStore::Logo());
  picLogo_->move(Twips::Point(120, 120));
  picLogo_->adjustSize();

  lblTitle_ = new QLabel(this);
  lblTitle_->setObjectName("LblTitle");
  lblTitle_->setGeometry(Twips::Rect(120, 1200, 3975, 1080));
  lblTitle_->setAlignment(Qt::AlignCenter);
  QFont titleFont("DejaVu Serif");
  titleFont.setPointSize(36);
  titleFont.setItalic(true);
  titleFont.setStyleHint(QFont::Serif);
  lblTitle_->setFont(titleFont);
  QPalette tp = lblTitle_->palette();
  tp.setColor(QPalette::WindowText, QColor(0, 0, 255));
  lblTitle_->setPalette(tp);

  auto* notice = new QLabel(kNotice, this);
  notice->setObjectName("lblNotice");
  notice->setGeometry(Twips::Rect(120, 2400, 3975, 240));
  notice->setAlignment(Qt::AlignCenter);
  QPalette np = notice->palette();
  np.setColor(QPalette::WindowText, QColor(0, 128, 0));
  notice->setPalette(np);

  QLabel* webLegend = label("lblWebSiteLegend", "Web site: ", 120, 2760);
  lblWebSiteHyperlink_ = new ClickableLabel(kWebSite, this);
  lblWebSiteHyperlink_->setObjectName("lblWebSiteHyperlink");
  lblWebSiteHyperlink_->move(Twips::Point(1605, 2760));
  lblWebSiteHyperlink_->setCursor(Qt::PointingHandCursor);

  QLabel* mailLegend = label("lblEMailSupportLegend", "E-mail support: ", 120, 3000);
  lblEMailHyperlink_ = new ClickableLabel(kEMail, this);
  lblEMailHyperlink_->setObjectName("lblEMailHyperlink");
  lblEMailHyperlink_->move(Twips::Point(1560, 3000));
  lblEMailHyperlink_->setCursor(Qt::PointingHandCursor);

  QLabel* phoneLegend = label("lblPhoneSupportLegend", "Phone support: ", 120, 3360);
  QLabel* phone = label("lblPhoneNumber", kPhone, 1560, 3360);
  label("Label6", "Fax support: ", 120, 3600);
  label("Label7", kFax, 1560, 3600);
  label("Label8", "Address:", 120, 3960);
  for (int i = 0; i < kAddress.size(); ++i)
    label(QString("Label%1").arg(9 + i).toLatin1().constData(), kAddress[i], 1560, 3960 + 240 * i);

  btnOK_ = new QPushButton("OK", this);
  btnOK_->setObjectName("BtnOK");
  btnOK_->setGeometry(Twips::Rect(1560, 5280, 975, 375));
  // Return and Enter are handled by HandleKey, not by a default button.
  btnOK_->setAutoDefault(false);
  connect(btnOK_, &QPushButton::clicked, this, &FrmAbout::BtnOK_Click);

  // Each link is given its plain look before it is sized, so its size fits that look.
  for (ClickableLabel* link : {lblWebSiteHyperlink_, lblEMailHyperlink_}) {
    SetHoverLook(link, false);
    link->adjustSize();
  }
  connect(lblWebSiteHyperlink_, &ClickableLabel::clicked, this, &FrmAbout::OpenWebSite);
  connect(lblEMailHyperlink_, &ClickableLabel::clicked, this, &FrmAbout::OpenEMail);
  // Only pointer movement over these controls clears a highlight. Movement over the logo, title,
  // fax and address labels or the OK button is swallowed by the filter without clearing anything.
  clearsHighlights_ = {notice, webLegend, mailLegend, phoneLegend, phone};

  // The window sees keystrokes and pointer movement before its controls.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->installEventFilter(this);
    child->setMouseTracking(true);
  }

  // Load.
  setWindowTitle("About " + QString::fromLatin1(kApplicationTitle));
  lblTitle_->setText(QString::fromLatin1(kApplicationTitle));
  // Measures the text, so it must run after the title has been set.
  FitTitleFont();
}

// The title is set in 36 points where the desktop's serif face fits the
// label; a wider face is narrowed, then made smaller, rather than cut off.
void FrmAbout::FitTitleFont() {
  QFont f = lblTitle_->font();
  // Leaves a 4-pixel margin inside the label.
  auto fits = [&] { return QFontMetrics(f).horizontalAdvance(lblTitle_->text()) <= lblTitle_->width() - 4; };
  if (!fits()) f.setStretch(QFont::Condensed);
  while (!fits() && f.pointSize() > 12) f.setPointSize(f.pointSize() - 1);
  lblTitle_->setFont(f);
}

bool FrmAbout::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  // Each show or activation starts with both links plain and both flags cleared.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
    SetHoverLook(lblWebSiteHyperlink_, false);
    SetHoverLook(lblEMailHyperlink_, false);
    webHighlighted_ = emailHighlighted_ = false;
  }
  return QDialog::event(event);
}

bool FrmAbout::eventFilter(QObject* watched, QEvent* event) {
  // A key that HandleKey does not take is passed on to the child as usual.
  if (event->type() == QEvent::KeyPress) return HandleKey(static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::MouseMove) {
    if (watched == lblWebSiteHyperlink_) {
      HoverLink(true);
    } else if (watched == lblEMailHyperlink_) {
      HoverLink(false);
    } else if (clearsHighlights_.contains(static_cast<QWidget*>(watched))) {
      ClearLinkHighlights();
    }
    // The other controls neither act on the pointer nor pass it to the window.
    return watched != lblWebSiteHyperlink_ && watched != lblEMailHyperlink_;
  }
  return QDialog::eventFilter(watched, event);
}

// Mouse tracking is on, so this runs with no button pressed whenever the pointer crosses the
// dialog's own background.
void FrmAbout::mouseMoveEvent(QMouseEvent*) { ClearLinkHighlights(); }

void FrmAbout::closeEvent(QCloseEvent* event) {
  // Set only on a close, not on OK, which hides the window without a close event.
  closedFromTitleBar_ = true;
  QDialog::closeEvent(event);
}

bool FrmAbout::HandleKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      BtnOK_Click();
      return true;
    default:
      return false;
  }
}

// Hiding ends the modal loop that ShowAbout started.
void FrmAbout::BtnOK_Click() { hide(); }

// The desktop's answer is not looked at: without a program for the address
// nothing happens and the window stays as it is.
void FrmAbout::OpenWebSite() { Shell::Open(lblWebSiteHyperlink_->text()); }

void FrmAbout::OpenEMail() {
  Shell::Open("mailto:" + lblEMailHyperlink_->text() + "?subject=About Varnel V6.0...");
}

// Clears the other link's highlight before setting this one. The flags make repeated moves over
// the same link cost nothing.
void FrmAbout::HoverLink(bool web) {
  ClickableLabel* other = web ? lblEMailHyperlink_ : lblWebSiteHyperlink_;
  bool& otherFlag = web ? emailHighlighted_ : webHighlighted_;
  if (otherFlag) {
    SetHoverLook(other, false);
    otherFlag = false;
  }
  bool& flag = web ? webHighlighted_ : emailHighlighted_;
  if (!flag) {
    SetHoverLook(web ? lblWebSiteHyperlink_ : lblEMailHyperlink_, true);
    flag = true;
  }
}

void FrmAbout::ClearLinkHighlights() {
  if (webHighlighted_) {
    SetHoverLook(lblWebSiteHyperlink_, false);
    webHighlighted_ = false;
  }
  if (emailHighlighted_) {
    SetHoverLook(lblEMailHyperlink_, false);
    emailHighlighted_ = false;
  }
}

void ShowAbout() {
  // A dialog already running modally is left as it is, and no second loop is started.
  if (gAbout && gAbout->isVisible()) return;  // already showing
  QWidget* owner = QApplication::activeWindow();
  // With the About window itself active, its parent is taken as the owner instead.
  if (gAbout && owner == gAbout) owner = gAbout->parentWidget();
  // The parent is fixed at first creation, as the owner's top-level window; later calls reuse it.
  if (!gAbout) gAbout = new FrmAbout(owner ? owner->window() : nullptr);
  FrmAbout* about = gAbout;
  const QWidget* centreOn = owner ? owner : about->parentWidget();
  // Centres on the owner, else on the parent, else on the screen's available area. Without any of
  // these the dialog keeps its position.
  const QRect area = centreOn ? centreOn->frameGeometry()
                              : (about->screen() ? about->screen()->availableGeometry() : QRect());
  if (area.isValid()) about->move(area.center() - QPoint(about->width() / 2, about->height() / 2));
  about->exec();
  // A close from the title bar discards the window; the next use builds it anew.
  if (gAbout && gAbout->ClosedFromTitleBar()) delete gAbout.data();
}

FrmAbout* ExistingAboutWindow() { return gAbout; }
