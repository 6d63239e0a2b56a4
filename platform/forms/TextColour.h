#pragma once
#include <QColor>

class QWidget;

// Gives a control's text (label, entry, list or button text) the colour of
// the design.
void SetTextColour(QWidget* w, const QColor& colour);
