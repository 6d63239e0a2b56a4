#pragma once

// The mouse pointer as one state: hourglass or default. Setting the default
// clears the hourglass however often it was set.
namespace Cursor {
void SetHourglass();
void SetDefault();
bool IsHourglass();
}  // namespace Cursor
