#include "configuration/FloatEntryBox.h"

#include <QLineEdit>

#include "base/Conversions.h"
#include "base/Globals.h"

namespace {

// The commits of one box, a child of the box.
class NumberBox : public QObject {
 public:
  NumberBox(QLineEdit* box, EntryFilter* filter, std::function<EntryOutcome()> commit)
      : QObject(box), box_(box), filter_(filter), commit_(std::move(commit)) {
    connect(filter, &EntryFilter::Committed, this, &NumberBox::run);
    connect(filter, &EntryFilter::FocusLost, this, [this] {
      gEntryHandled = false;
      // The refused entry was named once; leaving the box does not name it again.
      if (refused_ && *refused_ == box_->text()) return;
      run();
    });
  }

 private:
  void run() {
    if (!filter_->Changed()) return;
    refused_.reset();
    switch (commit_()) {
      case EntryOutcome::Written: filter_->Accept(); break;
      case EntryOutcome::Refused:
        refused_ = box_->text();
        gEntryHandled = true;
        // After the focus has settled: a focus loss is still moving it when this runs.
        QMetaObject::invokeMethod(box_, [box = box_] { box->setFocus(); }, Qt::QueuedConnection);
        break;
      case EntryOutcome::Reverted: filter_->Revert(); break;
      case EntryOutcome::Left: break;
    }
  }

  QLineEdit* box_;
  EntryFilter* filter_;
  std::function<EntryOutcome()> commit_;
  std::optional<QString> refused_;
};

}  // namespace

EntryFilter* WireNumberBox(QLineEdit* box, EntryFilter::KeyPress key, std::function<EntryOutcome()> commit) {
  auto* filter = new EntryFilter(box, std::move(key));
  new NumberBox(box, filter, std::move(commit));
  return filter;
}

EntryFilter* WireFloatEntryBox(QLineEdit* box, int16_t formatCode, std::function<void(double)> write) {
  return WireNumberBox(box, FloatEntryKey, [box, formatCode, write = std::move(write)] {
    const CheckedEntry entry = CheckEntry(box->text(), ValueEntryMessages());
    if (!entry.value) return entry.refusal;
    box->setText(FormatNumberByCode(*entry.value, formatCode));
    write(*entry.value);
    return EntryOutcome::Written;
  });
}
