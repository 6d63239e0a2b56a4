// Arbitrary bytes as a finished live log, rewritten in fixed columns: the
// rewrite must never read or write outside its buffers, must keep every
// line, and must lay each out in 14-character columns: a TAB-ended field
// padded to its column or cut to 12 characters and "_ ", the text after the
// last TAB as it was.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "live/NotepadFormat.h"

namespace {
void CheckColumns(const QByteArray& line, const QByteArray& fixed) {
  const QList<QByteArray> fields = line.split('\t');
  const qsizetype tabs = fields.size() - 1;
  if (fixed.contains('\t') || fixed.size() != kNotepadColumnWidth * tabs + fields.last().size()) __builtin_trap();
  for (qsizetype c = 0; c < tabs; ++c) {
    const QByteArray column = fixed.mid(kNotepadColumnWidth * c, kNotepadColumnWidth);
    const QByteArray& field = fields[c];
    const QByteArray expected = field.size() < kNotepadColumnWidth
                                    ? field + QByteArray(kNotepadColumnWidth - field.size(), ' ')
                                    : field.left(kNotepadColumnWidth - 2) + "_ ";
    if (column != expected) __builtin_trap();
  }
  if (fixed.mid(kNotepadColumnWidth * tabs) != fields.last()) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString path = WorkFolder("notepad") + QStringLiteral("/live.log");
  PutFile(path, data, size);
  const QByteArray log(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (!RewriteLogInFixedColumns(path)) __builtin_trap();

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) __builtin_trap();
  const QByteArray rewritten = file.readAll();
  QList<QByteArray> lines = log.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  QList<QByteArray> out = rewritten.split('\n');
  if (out.isEmpty() || !out.last().isEmpty()) {
    if (!(lines.isEmpty() && rewritten.isEmpty())) __builtin_trap();
    return 0;
  }
  out.removeLast();
  if (out.size() != lines.size()) __builtin_trap();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (!out[i].endsWith('\r')) __builtin_trap();
    out[i].chop(1);
    CheckColumns(line, out[i]);
  }
  return 0;
}
