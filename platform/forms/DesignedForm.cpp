#include "platform/forms/DesignedForm.h"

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

void SetPlainDesignedLook(QWidget* form, int widthTwips, int heightTwips) {
  form->setFont(DesignedFont());
  form->setFixedSize(Twips::Size(widthTwips, heightTwips));
}

QString Indexed(const char* name, int k) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(k); }
