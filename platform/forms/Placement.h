#pragma once
#include <QRect>

class QWidget;

// Where a window of the size goes centred over the owner's rectangle, moved
// as little as needed to lie wholly inside the screen area (its top-left
// corner kept on screen when the window is larger than the area).
QPoint CentredOnScreen(const QRect& owner, const QSize& size, const QRect& screen);

// Moves the window centred over its owner's window, kept on the owner's screen.
void CentreOver(QWidget* window, const QWidget* owner);
