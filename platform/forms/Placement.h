#pragma once
#include <QRect>

class QWidget;

// Where a window whose frame is `frame` goes to lie wholly inside the screen
// area: where it is when it fits, else moved up or left (down or right past
// a top or left edge) as little as needed; its top-left corner kept on
// screen when it is larger than the area. An invalid area keeps it in place.
QPoint KeptOnScreen(const QRect& frame, const QRect& screen);

// Where a window of the size goes centred over the owner's rectangle, moved
// as little as needed to lie wholly inside the screen area (its top-left
// corner kept on screen when the window is larger than the area).
QPoint CentredOnScreen(const QRect& owner, const QSize& size, const QRect& screen);

// Moves the window centred over its owner's window, kept on the owner's screen.
void CentreOver(QWidget* window, const QWidget* owner);

// Moves a shown window, frame included, inside its screen's available area
// where it runs past an edge.
void KeepOnScreen(QWidget* window);

// From now on, each time the window opens it is kept on screen: once where
// it has been put, and again when the window system has placed it and
// framed it, until the user first brings it to the front.
void KeepOnScreenWhenShown(QWidget* window);
