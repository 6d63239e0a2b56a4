#include "platform/forms/DesignedForm.h"

void SetDesignedLook(QWidget* form, int widthTwips, int heightTwips) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(8.25);
  font.setBold(true);
  form->setFont(font);
  form->setAutoFillBackground(true);
  QPalette background = form->palette();
  background.setColor(QPalette::Window, Qt::white);
  form->setPalette(background);
  form->setFixedSize(Twips::Size(widthTwips, heightTwips));
}

QString Indexed(const char* name, int k) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(k); }
