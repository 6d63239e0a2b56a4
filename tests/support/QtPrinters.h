#pragma once
// Readable GoogleTest output for Qt texts (control characters as \xNN) and
// dynamic values (type and content).
#include <QChar>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"';
  for (QChar c : text) {
    if (c.unicode() >= 32 && c.unicode() < 127)
      *os << static_cast<char>(c.unicode());
    else
      *os << "\\x" << std::hex << static_cast<unsigned>(c.unicode()) << std::dec;
  }
  *os << '"';
}

inline void PrintTo(QChar c, std::ostream* os) { PrintTo(QString(c), os); }

inline void PrintTo(const QVariant& value, std::ostream* os) {
  if (!value.isValid()) {
    *os << "null";
    return;
  }
  *os << value.metaType().name() << ' ';
  PrintTo(value.toString(), os);
}
