#include "configuration/FloatEntryBox.h"

#include <QLineEdit>

#include "configuration/FloatEntry.h"
#include "platform/forms/EntryFilter.h"

bool CommitFloatEntryBox(QLineEdit* box, int16_t formatCode, const std::function<void(double)>& write) {
  const FloatEntry entry = AcceptFloatEntry(box->text(), formatCode);
  if (!entry.accepted) {
    // After the focus has settled: a focus loss is still moving it when this runs.
    QMetaObject::invokeMethod(box, [box] { box->setFocus(); }, Qt::QueuedConnection);
    return false;
  }
  box->setText(entry.text);
  write(entry.value);
  return true;
}

EntryFilter* WireFloatEntryBox(QLineEdit* box, int16_t formatCode, std::function<void(double)> write) {
  auto* filter = new EntryFilter(box, FloatEntryKey);
  QObject::connect(filter, &EntryFilter::Committed, box, [box, filter, formatCode, write] {
    if (CommitFloatEntryBox(box, formatCode, write)) filter->MarkEdited();
  });
  QObject::connect(filter, &EntryFilter::FocusLost, box, [box, filter, formatCode, write] {
    if (FocusLossCommits(filter->UserEdited())) CommitFloatEntryBox(box, formatCode, write);
  });
  return filter;
}
