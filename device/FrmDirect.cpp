/*
 * Constructs the direct message window, setting only its object name.
 */
#include "device/FrmDirect.h"

FrmDirect::FrmDirect(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("FrmDirect")); }
