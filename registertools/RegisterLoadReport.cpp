/*
 * Gathers what a register load did not do as it happens, then turns it into the load's question
 * and its final message. Refusals and truncations are logged in full but listed only up to a
 * limit. Concerns covers the file's ending and refused lines and feeds both Question, asked before
 * writing, and Completion. Notes adds truncations, duplicates, protected registers and read
 * exceptions to the final message only.
 */
#include "registertools/RegisterLoadReport.h"

#include "base/ErrorLog.h"
#include "platform/Dialogs.h"
#include "registertools/DumpTrailer.h"

namespace {

// A message box stays readable: the rest of a long list is counted, and
// every refused line is in the error log.
constexpr int kListedLines = 12;
constexpr int kListedRegisters = 20;

// E.g. 23 registers list the first 20 followed by " and 3 more"; an empty list gives empty text.
QString RegisterList(const std::vector<int16_t>& regs) {
  QStringList numbers;
  for (size_t i = 0; i < regs.size() && i < kListedRegisters; ++i) numbers << QString::number(regs[i]);
  QString text = numbers.join(QStringLiteral(", "));
  if (regs.size() > kListedRegisters) text += QStringLiteral(" and %1 more").arg(regs.size() - kListedRegisters);
  return text;
}

}  // namespace

void RegisterLoadReport::Refuse(int lineNumber, int16_t reg, const QString& why) {
  QString entry = QStringLiteral("line %1").arg(lineNumber);
  // A register of -1 means the line named none, so only the line number is given.
  if (reg >= 0) entry += QStringLiteral(", register %1").arg(reg);
  entry += QStringLiteral(": ") + why;
  LogError(QStringLiteral("Register load, not loaded: ") + entry);
  // The count covers every refusal, while only the first 12 entries are kept for the box.
  ++refusedCount_;
  if (refused_.size() < kListedLines) refused_ << entry;
}

void RegisterLoadReport::Truncated(int lineNumber, int16_t reg, const QString& quotedValue, const QString& written) {
  const QString entry = QStringLiteral("line %1, register %2: %3 written as %4").arg(lineNumber).arg(reg).arg(quotedValue, written);
  LogError(QStringLiteral("Register load, truncated: ") + entry);
  ++truncatedCount_;
  if (truncated_.size() < kListedLines) truncated_ << entry;
}

void RegisterLoadReport::SetEnding(DumpFileReader::Ending ending, const QString& cutShortText) {
  ending_ = ending;
  cutShortText_ = cutShortText;
}

// Only a cut-short dump or a missing trailer raises an ending concern; a cut-short dump quotes the
// text that stopped it.
QStringList RegisterLoadReport::Concerns() const {
  QStringList concerns;
  if (ending_ == DumpFileReader::Ending::CutShort)
    concerns << QStringLiteral("The file holds a dump that stopped before its end (\"") + cutShortText_ +
                    QStringLiteral("\"): the registers after that point are not in it.");
  else if (ending_ == DumpFileReader::Ending::None)
    concerns << QStringLiteral("The file does not end with the line \"") + kRegisterDumpTrailer +
                    QStringLiteral("\": it may have been cut short, and registers may be missing.");
  if (refusedCount_ > 0) {
    QString text = refusedCount_ == 1 ? QStringLiteral("1 line is not loaded:")
                                      : QStringLiteral("%1 lines are not loaded:").arg(refusedCount_);
    for (const QString& entry : refused_) text += QStringLiteral("\r    ") + entry;
    // E.g. 15 refusals list 12 entries and then "... and 3 more".
    if (refusedCount_ > refused_.size())
      text += QStringLiteral("\r    ... and %1 more (all of them in the error log)").arg(refusedCount_ - refused_.size());
    concerns << text;
  }
  return concerns;
}

QStringList RegisterLoadReport::Notes() const {
  QStringList notes;
  if (truncatedCount_ > 0) {
    QString text = QStringLiteral("Truncated to the text before the other decimal symbol:");
    for (const QString& entry : truncated_) text += QStringLiteral("\r    ") + entry;
    if (truncatedCount_ > truncated_.size())
      text += QStringLiteral("\r    ... and %1 more (all of them in the error log)").arg(truncatedCount_ - truncated_.size());
    notes << text;
  }
  if (!duplicates_.empty()) {
    QStringList regs;
    // extra counts the additional lines: 1 extra shows the bare number, and 2 extra show "(3
    // times)".
    for (const auto& [reg, extra] : duplicates_)
      regs << (extra == 1 ? QString::number(reg) : QStringLiteral("%1 (%2 times)").arg(reg).arg(extra + 1));
    // The duplicates are capped at 20 after formatting, as in RegisterList.
    notes << QStringLiteral("Given more than once, the last value loaded: register ") +
                 regs.mid(0, kListedRegisters).join(QStringLiteral(", ")) +
                 (regs.size() > kListedRegisters ? QStringLiteral(" and %1 more").arg(regs.size() - kListedRegisters)
                                                 : QString()) +
                 QStringLiteral(".");
  }
  if (!protected_.empty())
    notes << QStringLiteral("Left alone, write-protected: register ") + RegisterList(protected_) + QStringLiteral(".");
  if (!readExceptions_.empty())
    notes << QStringLiteral("No value in the file (<Reg read exception>): register ") + RegisterList(readExceptions_) +
                 QStringLiteral(".");
  return notes;
}

// Empty when there is no concern, which lets the load go on without asking.
QString RegisterLoadReport::Question() const {
  const QStringList concerns = Concerns();
  if (concerns.isEmpty()) return QString();
  return concerns.join(QStringLiteral("\r\r")) +
         QStringLiteral("\r\rNothing has been written to the unit yet. Load the registers that can be loaded?");
}

RegisterLoadReport::Message RegisterLoadReport::Completion(int modbusErrors) const {
  QStringList paragraphs;
  if (modbusErrors > 0)
    paragraphs << QStringLiteral("One or more Modbus errors were encountered during this register load. See error "
                                 "log for details.");
  if (!writeFailures_.empty())
    paragraphs << QStringLiteral("Not written, the unit did not take the value: register ") +
                      RegisterList(writeFailures_) + QStringLiteral(".");
  const QStringList concerns = Concerns();
  const bool whole = paragraphs.isEmpty() && concerns.isEmpty();
  // Notes alone do not stop a load from counting as whole, so truncations or protected registers
  // still give Success. The "finished, but" line appears only when the file's concerns are the
  // sole problem.
  if (whole) paragraphs << QStringLiteral("Register load complete.");
  else if (!concerns.isEmpty() && modbusErrors == 0 && writeFailures_.empty())
    paragraphs << QStringLiteral("Register load finished, but not everything the file should hold was loaded.");
  paragraphs << concerns << Notes();
  const QString text = paragraphs.join(QStringLiteral("\r\r"));
  if (whole) return {text, QStringLiteral("Success"), Msg::Information};
  // Modbus errors or write failures give the Comms Error title, still in the information style.
  if (modbusErrors > 0 || !writeFailures_.empty()) return {text, QStringLiteral("Comms Error"), Msg::Information};
  return {text, QStringLiteral("Register Load"), Msg::Exclamation};
}
