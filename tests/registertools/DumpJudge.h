#pragma once
// Judges a full dump of a unit against a dump of the same unit made on a
// clean line (the reference: the unit's registers as the program formats
// them). A dump passes when every line is the reference's, except:
//  - a raw register line that holds "<Reg read exception>" for a register
//    the raw part's "! Not read:" line names (and each one named holds it);
//  - in the configuration summary, ??? cells and a summary that ends early
//    (within a row or between two), when its own "! Not read:" line names a
//    register.
// Anything else, above all a value under another register, is a fault.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "registertools/DumpTrailer.h"

struct DumpVerdict {
  QSet<int> rawUnread;      // named by the raw part's "! Not read:" line
  QSet<int> summaryUnread;  // named by the summary's
  QStringList faults;       // empty: the dump holds the unit's values only
};

namespace dump_judge {

inline const QByteArray kRawHeading = "                    Raw Register Dump";
inline const QByteArray kReadException = " = <Reg read exception>";

// The numbers after "for register(s)" up to the colon.
inline QSet<int> NamedRegisters(const QByteArray& line) {
  QSet<int> regs;
  static const QRegularExpression list(QStringLiteral("for registers? ([0-9, ]+):"));
  const QRegularExpressionMatch m = list.match(QString::fromLatin1(line));
  if (!m.hasMatch()) return regs;
  for (const QString& n : m.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts)) regs.insert(n.toInt());
  return regs;
}

// "140 - 4mA value 1 = 600" -> 140; -1 for a line that is no register's.
inline int RegisterOf(const QByteArray& line) {
  const qsizetype dash = line.indexOf(" - ");
  if (dash <= 0) return -1;
  bool ok = false;
  const int reg = line.left(dash).toInt(&ok);
  return ok ? reg : -1;
}

// A summary row the summary stopped inside: its cells are the reference
// row's first ones, the last written one possibly left empty.
inline bool EndsWithin(const QByteArray& written, const QByteArray& reference) {
  QList<QByteArray> cells = written.split('\t');
  const QList<QByteArray> full = reference.split('\t');
  while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
  if (cells.size() >= full.size()) return false;
  for (qsizetype i = 0; i < cells.size(); ++i)
    if (cells[i] != full[i]) return false;
  return true;
}

// The row with ??? in place of some of the reference row's cells.
inline bool UnreadCellsOnly(const QByteArray& written, const QByteArray& reference) {
  const QList<QByteArray> cells = written.split('\t');
  const QList<QByteArray> full = reference.split('\t');
  if (cells.size() != full.size()) return false;
  for (qsizetype i = 0; i < cells.size(); ++i)
    if (cells[i] != full[i] && cells[i] != "???") return false;
  return true;
}

inline QString Text(const QByteArray& line) { return QString::fromLatin1(line); }

}  // namespace dump_judge

inline DumpVerdict JudgeDump(const QList<QByteArray>& reference, QList<QByteArray> dump) {
  using namespace dump_judge;
  DumpVerdict verdict;
  const QByteArray summaryNotRead = RegisterDumpNotReadLine(QStringLiteral("The configuration summary")).toLatin1();
  const QByteArray notRead = RegisterDumpNotReadLine(QString()).toLatin1();
  for (qsizetype i = dump.size() - 1; i >= 0; --i) {
    if (!dump[i].startsWith(notRead)) continue;
    (dump[i].startsWith(summaryNotRead) ? verdict.summaryUnread : verdict.rawUnread) += NamedRegisters(dump[i]);
    dump.removeAt(i);
  }
  const qsizetype refRaw = reference.indexOf(kRawHeading);
  const qsizetype raw = dump.indexOf(kRawHeading);
  if (refRaw < 0 || raw < 0) {
    verdict.faults << QStringLiteral("no raw part");
    return verdict;
  }

  // The summary: the reference's rows, but for what it names as not read.
  const bool summaryNamesSome = !verdict.summaryUnread.isEmpty();
  if (raw > refRaw) verdict.faults << QStringLiteral("the summary has %1 rows more").arg(raw - refRaw);
  for (qsizetype i = 0; i < raw && i < refRaw; ++i) {
    if (dump[i] == reference[i]) continue;
    const bool lastRow = i + 1 == raw;
    if (summaryNamesSome && (UnreadCellsOnly(dump[i], reference[i]) || (lastRow && EndsWithin(dump[i], reference[i]))))
      continue;
    verdict.faults << QStringLiteral("summary row %1: \"%2\" where the unit gives \"%3\"")
                          .arg(i + 1)
                          .arg(Text(dump[i]), Text(reference[i]));
  }
  if (raw < refRaw && !summaryNamesSome)
    verdict.faults << QStringLiteral("the summary ends after row %1 of %2 and names no register as not read")
                          .arg(raw)
                          .arg(refRaw);

  // The raw part and the trailer, line for line.
  const qsizetype rawLines = dump.size() - raw;
  if (rawLines != reference.size() - refRaw)
    verdict.faults << QStringLiteral("the raw part has %1 lines where the unit's has %2")
                          .arg(rawLines)
                          .arg(reference.size() - refRaw);
  QSet<int> heldException;
  for (qsizetype k = 0; k < rawLines && refRaw + k < reference.size(); ++k) {
    const QByteArray& line = dump[raw + k];
    const QByteArray& own = reference[refRaw + k];
    if (line == own) continue;
    const int reg = RegisterOf(own);
    const qsizetype cut = own.indexOf(" = ");
    if (reg >= 0 && cut > 0 && line == own.left(cut) + kReadException) {
      heldException.insert(reg);
      if (verdict.rawUnread.contains(reg)) continue;
      verdict.faults << QStringLiteral("register %1 holds <Reg read exception> but is not named as not read").arg(reg);
      continue;
    }
    verdict.faults << QStringLiteral("\"%1\" where the unit gives \"%2\"").arg(Text(line), Text(own));
  }
  for (const int reg : verdict.rawUnread)
    if (!heldException.contains(reg))
      verdict.faults << QStringLiteral("register %1 is named as not read but its line is not marked").arg(reg);
  return verdict;
}
