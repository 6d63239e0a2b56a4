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
      // The refused entry was named once; leaving the box does not name it
      // again, and the box shows the unit's value once more.
      if (refused_ && *refused_ == box_->text()) {
        refused_.reset();
        filter_->Revert();
        return;
      }
      run();
    });
  }

 private:
  // An entry is written when its value differs from the unit's value: a box
  // showing a rounded value writes the same text typed again, and a text of
  // the very value the unit holds writes nothing.
  bool entryChanged() const {
    if (!filter_->UserEdited()) return false;
    const std::optional<double> shown = filter_->ShownValue();
    if (!shown) return filter_->Changed();
    const std::optional<double> typed = LocalNumberValue(box_->text());
    return !typed || !FitsSingleRange(*typed) || static_cast<float>(*typed) != static_cast<float>(*shown);
  }

  void run() {
    if (!entryChanged()) return;
    refused_.reset();
    const QString typed = box_->text();
    switch (commit_()) {
      case EntryOutcome::Written:
        // The unit holds what was typed, whatever the box shows of it now.
        filter_->Accept();
        filter_->SetShownValue(LocalNumberValue(typed));
        break;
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

void ShowNumber(QLineEdit* box, const ShownNumber& number) {
  box->setText(number.text);
  // The same text put in again moves the cursor to its end without a change
  // of text: a number wider than the box would show its end.
  if (!box->hasFocus()) box->setCursorPosition(0);
  if (EntryFilter* filter = EntryFilterOf(box)) filter->SetShownValue(number.value);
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
