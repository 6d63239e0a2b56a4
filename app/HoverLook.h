#pragma once

class QLabel;

// The look of a label under the pointer: blue and underlined while
// highlighted, black otherwise. Shared by the launcher captions and the
// About window's links.
void SetHoverLook(QLabel* label, bool highlighted);
