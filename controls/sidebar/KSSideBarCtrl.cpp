#include "controls/sidebar/KSSideBarCtrl.h"

#include "controls/sidebar/KSSideBarModule.h"
#include "controls/sidebar/SideBarDrawing.h"

namespace kssb {
namespace {
// A colour from stored state that does not translate paints black.
QColor translated(com::OLE_COLOR color) {
  QColor c(Qt::black);
  com::TranslateColor(color, &c);
  return c;
}
}  // namespace

CKSSideBarCtrl::CKSSideBarCtrl() : ControlBase(SideBarClassData()) {}

void CKSSideBarCtrl::Draw(QPainter& painter, const QRect& bounds) {
  DrawFilledRect(painter, bounds, translated(BackColor()));
  DrawRotatedText(painter, bounds, 1, translated(ForeColor()), Caption());
}

void CKSSideBarCtrl::AboutBox() { ShowSideBarAbout(); }

}  // namespace kssb
