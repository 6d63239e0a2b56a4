#include "registertools/TextLineFile.h"

#include <QFile>

bool TextLineFile::Open(const QString& strFilespec) {
  QFile file(strFilespec);
  if (!file.open(QIODevice::ReadOnly)) {
    SetText(QByteArray());
    return false;
  }
  SetText(file.readAll());
  return true;
}

void TextLineFile::SetText(const QByteArray& text) {
  data_ = text;
  pos_ = 0;
  lineNumber_ = 0;
}

QString TextLineFile::ReadLine() {
  if (AtEnd()) return QString();
  qsizetype end = pos_;
  while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n') ++end;
  const QString line = QString::fromLatin1(data_.constData() + pos_, end - pos_);
  pos_ = end;
  if (pos_ < data_.size()) {
    const bool cr = data_[pos_] == '\r';
    ++pos_;
    if (cr && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  }
  ++lineNumber_;
  return line;
}
