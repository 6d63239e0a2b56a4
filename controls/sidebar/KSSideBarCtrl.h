#pragma once
// The side-bar control: a bar in BackColor with Caption written upwards in
// ForeColor. Its state is the three stock properties.
#include "platform/com/ControlBase.h"

namespace kssb {

class CKSSideBarCtrl : public com::ControlBase {
 public:
  CKSSideBarCtrl();
  void Draw(QPainter& painter, const QRect& bounds) override;

 protected:
  void AboutBox() override;
};

}  // namespace kssb
