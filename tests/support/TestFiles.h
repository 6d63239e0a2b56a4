#pragma once
// What the tests read and build register databases from, in one place.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

// A register, option or text that applies to every unit type (an availability
// mask with every bit set).
inline constexpr uint8_t kAllUnits = 255;

// A file's whole content; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
