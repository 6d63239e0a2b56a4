#include "platform/forms/DesignedForm.h"

namespace {

QFont designedFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(8.25);
  return font;
}

}  // namespace

void SetDesignedLook(QWidget* form, int widthTwips, int heightTwips) {
  QFont font = designedFont();
  font.setBold(true);
  form->setFont(font);
  form->setAutoFillBackground(true);
  QPalette background = form->palette();
  background.setColor(QPalette::Window, Qt::white);
  form->setPalette(background);
  form->setFixedSize(Twips::Size(widthTwips, heightTwips));
}

void SetPlainDesignedLook(QWidget* form, int widthTwips, int heightTwips) {
  form->setFont(designedFont());
  form->setFixedSize(Twips::Size(widthTwips, heightTwips));
}

QString Indexed(const char* name, int k) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(k); }
