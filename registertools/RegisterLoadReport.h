#pragma once
// What a register load found in its file and what became of each register,
// told at most twice: one question before the first write when the file is
// not a whole dump or holds lines that will not be loaded, and one message at
// the end that names every register not loaded and why. However many lines
// are wrong, no box per line.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

#include "registertools/DumpFileReader.h"

class RegisterLoadReport {
 public:
  // A line that is not loaded; reg is -1 when the line names no register.
  void Refuse(int lineNumber, int16_t reg, const QString& why);
  // A value cut to the text before the other decimal symbol, as the user chose.
  void Truncated(int lineNumber, int16_t reg, const QString& quotedValue, const QString& written);
  void Duplicate(int16_t reg) { ++duplicates_[reg]; }
  void ReadException(int16_t reg) { readExceptions_.push_back(reg); }
  void Protected(int16_t reg) { protected_.push_back(reg); }
  void WriteFailed(int16_t reg) { writeFailures_.push_back(reg); }
  void SetEnding(DumpFileReader::Ending ending, const QString& cutShortText);

  // The question before anything is written; empty when there is nothing to ask.
  QString Question() const;

  struct Message {
    QString text;
    QString title;
    int style;  // Msg icon
  };
  // The one message at the end of a load that ran to its end.
  Message Completion(int modbusErrors) const;

 private:
  QStringList Concerns() const;
  QStringList Notes() const;

  QStringList refused_;
  int refusedCount_ = 0;
  QStringList truncated_;
  int truncatedCount_ = 0;
  std::map<int16_t, int> duplicates_;  // register: lines after its first
  std::vector<int16_t> readExceptions_;
  std::vector<int16_t> protected_;
  std::vector<int16_t> writeFailures_;
  DumpFileReader::Ending ending_ = DumpFileReader::Ending::Trailer;
  QString cutShortText_;
};
