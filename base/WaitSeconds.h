#pragma once

// A blocking pause: processes no window events, so the whole program waits.
// Returns at once for zero or a negative number of seconds.
void WaitSeconds(float seconds);
