#pragma once
// What the serial-port module declares around its control: the class data,
// the toolbox picture and the About dialog.
#include <QImage>

#include "platform/com/ControlBase.h"

namespace kssc {

const com::ControlClassData& SerialCommsClassData();
// The 16 x 15 toolbox picture.
QImage SerialCommsToolboxBitmap();
// Shows "About KSSerialComms Control" modally, without a parent.
void ShowSerialCommsAbout();

}  // namespace kssc
