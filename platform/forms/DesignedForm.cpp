/*
 * Gives the configuration windows one typeface. SetDesignedLook and SetPlainDesignedLook apply it
 * and fix the window's size from twips, and NamedLabel and Indexed name the controls.
 */
#include "platform/forms/DesignedForm.h"

#include <QLabel>

QFont DesignedFont(double points, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

void SetDesignedLook(QWidget* form, int widthTwips, int heightTwips) {
  form->setFont(DesignedFont(8.25, true));
  form->setAutoFillBackground(true);
  QPalette background = form->palette();
  background.setColor(QPalette::Window, Qt::white);
  form->setPalette(background);
  form->setFixedSize(Twips::Size(widthTwips, heightTwips));
}

// Leaves autoFillBackground and the palette as they are, so the window keeps its own background.
void SetPlainDesignedLook(QWidget* form, int widthTwips, int heightTwips) {
  form->setFont(DesignedFont());
  form->setFixedSize(Twips::Size(widthTwips, heightTwips));
}

QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text) {
  return Named(new QLabel(text, parent), name);
}

QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
  QLabel* label = NamedLabel(parent, name, text);
  label->setGeometry(geometry);
  return label;
}

// Indexed("LblValue", 2) gives "LblValue_2"; the name is read as Latin-1.
QString Indexed(const char* name, int k) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(k); }
