#include "live/FrmLiveSetup.h"

FrmLiveSetup::FrmLiveSetup(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("FrmLiveSetup")); }
