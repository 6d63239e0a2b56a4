#pragma once
#include "platform/ClickableLabel.h"

// The clickable value label of the configuration windows: shows a caption in
// blue, can be hidden, disabled (grey, no click) and raised or lowered in the
// z-order like any widget, and reports a click (press and release of the
// left button over it) with `clicked()`, which takes no arguments.
//
//   auto* lbl = new HyperlinkLabel(form);
//   lbl->setObjectName("LblOutVar_0");
//   lbl->SetCaption("Line density");
//   connect(lbl, &HyperlinkLabel::clicked, form, [=] { LblOutVar_Click(0); });
class HyperlinkLabel : public ClickableLabel {
  Q_OBJECT
 public:
  explicit HyperlinkLabel(QWidget* parent = nullptr);

  // The caption property, read to find the current option and written with
  // the chosen text.
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyLook();
};
