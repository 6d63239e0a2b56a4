#pragma once
// What the side-bar module declares around its control.
#include "platform/com/ControlBase.h"

namespace kssb {

const com::ControlClassData& SideBarClassData();
// Shows "About KSSideBar Control" modally, without a parent.
void ShowSideBarAbout();

}  // namespace kssb
