/*
 * Turns a log into fixed columns. RewriteLogInFixedColumns reads the whole file, splits it into
 * lines, passes each through FixedColumnLine and writes the result with CR LF ends through
 * WholeFile.
 */
#include "live/NotepadFormat.h"

#include <QFile>

#include "platform/WholeFile.h"

QByteArray FixedColumnLine(const QByteArray& line) {
  QByteArray out;
  QByteArray rest = line;
  int column = 0;
  for (qsizetype tab = rest.indexOf('\t'); tab >= 0; tab = rest.indexOf('\t')) {
    out += rest.left(tab);
    // Column c ends at 14 * (c + 1), counted over the whole output. A 15-character field in column
    // 0 makes out.size() 15, which is not below 14, so it is cut to 12 characters plus "_ ".
    const qsizetype end = static_cast<qsizetype>(kNotepadColumnWidth) * (column + 1);
    if (out.size() < end)
      out += QByteArray(end - out.size(), ' ');
    else
      out = out.left(end - 2) + "_ ";
    rest = rest.mid(tab + 1);
    ++column;
  }
  return out + rest;
}

bool RewriteLogInFixedColumns(const QString& file) {
  QFile log(file);
  if (!log.open(QIODevice::ReadOnly)) return false;
  const QByteArray content = log.readAll();
  if (log.error() != QFileDevice::NoError) return false;
  log.close();

  WholeFile fixed(file);
  if (!fixed.Open()) return false;
  QList<QByteArray> lines = content.split('\n');
  // A last line end ends the last line; it does not start an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  QByteArray text;
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    text += FixedColumnLine(line) + "\r\n";
  }
  return fixed.Write(text) && fixed.Commit();
}
