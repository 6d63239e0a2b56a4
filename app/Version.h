#pragma once
#include <QString>

// The program's name and version as every title shows them.
namespace Version {
inline const QString kText = QStringLiteral("V6.2");
// "Varnel V6.2": message boxes, the main window's title, the About window.
inline QString ApplicationTitle() { return QStringLiteral("Varnel ") + kText; }
}  // namespace Version
