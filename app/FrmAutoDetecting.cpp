#include "app/FrmAutoDetecting.h"

#include <QPushButton>

#include "app/Globals.h"
#include "app/NamedControls.h"

FrmAutoDetecting::FrmAutoDetecting(QWidget* parent) : QWidget(parent) {
  setObjectName("FrmAutoDetecting");
  setWindowTitle("Auto Detect Boards");
  NamedControls form(this);
  BtnCancel = form.Button("BtnCancel", "Cancel");
  // The sweep stops before its next address and clears the flag itself.
  connect(BtnCancel, &QPushButton::clicked, this, [] { gAutoDetectCancelled = true; });
}
