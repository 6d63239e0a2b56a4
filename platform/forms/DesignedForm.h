#pragma once
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/Twips.h"

class QLabel;

// The design's typeface, DejaVu Sans, at a size in points.
QFont DesignedFont(double points = 8.25, bool bold = false);

// The look the configuration windows are designed with: white client area of
// a fixed size in twips, text in 8.25 pt bold DejaVu Sans.
void SetDesignedLook(QWidget* form, int widthTwips, int heightTwips);
// The same font, not bold, on the window's own background: the referral
// windows' look.
void SetPlainDesignedLook(QWidget* form, int widthTwips, int heightTwips);

// Names a control (its objectName) and hands it back.
template <class W>
W* Named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

// A label with its text, named; the second also put at `geometry` (pixels,
// relative to its parent).
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text);
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);

// Names a control and puts it where the design has it (twips, relative to
// its parent).
template <class W>
W* Place(W* w, const QString& name, int left, int top, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(Twips::Rect(left, top, width, height));
  return w;
}
template <class W>
W* Place(W* w, const QString& name, const QRect& twips) {
  return Place(w, name, twips.x(), twips.y(), twips.width(), twips.height());
}

// The name of element k of a control array ("LblValue_2").
QString Indexed(const char* name, int k);
