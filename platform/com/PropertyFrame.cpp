/*
 * Builds the module's Qt dialogs at fixed pixel positions worked out from dialog units: the About
 * box, the text-only property page and the tabbed frame that shows a control's pages. Every dialog
 * shown here goes through RunModal, which blocks and then lets Qt delete it. Each PropertyPageBase
 * counts itself among ModuleServer's live objects for as long as it exists.
 */
#include "platform/com/PropertyFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/com/ModuleServer.h"

namespace com {

QDialog* MakeAboutDialog(const QString& title, const QIcon& icon, const QString& line1, const QString& line2) {
  auto* dlg = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dlg->setWindowTitle(title);
  // DluX(260) is 390 and DluY(55) is 89 pixels, because integer division rounds down.
  dlg->setFixedSize(DluX(260), DluY(55));
  auto* picture = new QLabel(dlg);
  // The object names make each part of the dialog findable with findChild.
  picture->setObjectName("Icon");
  picture->setGeometry(DluX(10), DluY(10), DluX(20), DluY(20));
  if (!icon.isNull()) picture->setPixmap(icon.pixmap(DluX(20), DluY(20)));
  auto* text1 = new QLabel(line1, dlg);
  text1->setObjectName("Text1");
  text1->setGeometry(DluX(40), DluY(10), DluX(170), DluY(8));
  auto* text2 = new QLabel(line2, dlg);
  text2->setObjectName("Text2");
  text2->setGeometry(DluX(40), DluY(25), DluX(170), DluY(8));
  auto* ok = new QPushButton("OK", dlg);
  ok->setObjectName("IDOK");
  ok->setGeometry(DluX(221), DluY(7), DluX(32), DluY(14));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
  return dlg;
}

void RunModal(QDialog* dialog) {
  // With this attribute the dialog is deleted once it closes, so the pointer must not be used
  // after RunModal returns.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->exec();
}

PropertyPageBase::PropertyPageBase(QString caption, QString text) : caption_(std::move(caption)), text_(std::move(text)) {
  // While a page lives, CanUnloadNow answers S_FALSE.
  ModuleServer::ObjectCreated();
}

PropertyPageBase::~PropertyPageBase() { ModuleServer::ObjectDestroyed(); }

HRESULT PropertyPageBase::QueryInterface(const QUuid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IPropertyPage) return E_NOINTERFACE;
  *out = static_cast<IPropertyPage*>(this);
  AddRef();
  return S_OK;
}

QWidget* PropertyPageBase::CreatePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  // Each call builds a new widget owned by `parent`; the page keeps no pointer to it.
  page->setFixedSize(DluX(250), DluY(62));
  auto* label = new QLabel(text_, page);
  label->setObjectName("Text");
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setGeometry(DluX(7), DluY(25), DluX(229), DluY(16));
  return page;
}

void ShowPropertyFrame(const QString& objectName, const QList<ComPtr<IPropertyPage>>& pages, QWidget* parent) {
  auto* frame = new QDialog(parent);
  frame->setWindowTitle(objectName + " Properties");
  auto* layout = new QVBoxLayout(frame);
  auto* tabs = new QTabWidget(frame);
  // Pages are asked for their widgets in list order, and each becomes one tab under its caption.
  for (const auto& page : pages) tabs->addTab(page->CreatePage(tabs), page->Caption());
  layout->addWidget(tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, frame);
  QObject::connect(buttons, &QDialogButtonBox::accepted, frame, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, frame, &QDialog::reject);
  layout->addWidget(buttons);
  RunModal(frame);
}

}  // namespace com
