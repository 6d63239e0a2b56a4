#pragma once
class QWidget;

// Shows a window and paints it before returning, so that it is seen whole
// even when a blocking step follows at once: the window system is first given
// the (bounded) moment it needs to map the window, then everything is painted.
void ShowAndPaintNow(QWidget* window);

// Paints a shown widget at once (a no-op for a hidden one).
void PaintNow(QWidget* widget);
