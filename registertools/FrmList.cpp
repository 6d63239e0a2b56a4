#include "registertools/FrmList.h"

FrmList::FrmList(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("FrmList")); }
