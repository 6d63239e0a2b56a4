#pragma once
// The dialogs of the control modules: About boxes, property pages and the
// frame that shows a control's pages. Dialog templates are laid out in dialog
// units of 8-point "MS Sans Serif" (a unit is a quarter of the average
// character width, 6 pixels, and an eighth of its height, 13 pixels).
#include <QDialog>
#include <QIcon>
#include <QString>

#include "platform/com/Unknown.h"

namespace com {

constexpr int DluX(int units) { return units * 6 / 4; }
constexpr int DluY(int units) { return units * 13 / 8; }

// The About dialog of a control module: the title, the icon at (10, 10) and
// two text lines at (40, 10) and (40, 25), an OK button at (221, 7) that is
// the default; 260 x 55 units, without a parent.
QDialog* MakeAboutDialog(const QString& title, const QIcon& icon, const QString& line1, const QString& line2);

// Shows `dialog` modally and deletes it.
void RunModal(QDialog* dialog);

// A property page: a 250 x 62 unit child dialog holding one left-aligned text
// at (7, 25), 229 x 16 units.
class PropertyPageBase : public RefCounted<IPropertyPage> {
 public:
  PropertyPageBase(QString caption, QString text);
  ~PropertyPageBase() override;
  HRESULT QueryInterface(const QUuid& iid, void** out) override;
  QString Caption() override { return caption_; }
  QWidget* CreatePage(QWidget* parent) override;

 private:
  QString caption_;
  QString text_;
};

// Shows the pages in a modal "<name> Properties" frame, one tab each.
void ShowPropertyFrame(const QString& objectName, const QList<ComPtr<IPropertyPage>>& pages, QWidget* parent);

}  // namespace com
