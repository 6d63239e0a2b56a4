#pragma once
#include <QObject>
#include <map>

class QRadioButton;

// A group of option buttons with the forms runtime's behaviour:
// - "none selected" is a valid state (Select(kNone), and the start state);
// - a programmatic Select of a button runs the handler (`clicked(id)`), also
//   when that button was selected already;
// - a user click runs the handler only when it changes the selection.
// Ids are the original indexes or any numbers the window chooses.
//
//   OptionGroup pulse(form);
//   pulse.Add(BtnFrequency, 1);
//   pulse.Add(BtnAlarms, 0);
//   connect(&pulse, &OptionGroup::clicked, form, [](int id) { ... });
//   pulse.Select(1);        // runs the handler with 1
class OptionGroup : public QObject {
  Q_OBJECT
 public:
  static constexpr int kNone = -1;

  explicit OptionGroup(QObject* parent = nullptr);

  void Add(QRadioButton* button, int id);
  // Selects the button with this id (kNone clears the selection) and runs the
  // handler for a button. An unknown id changes nothing and runs nothing.
  void Select(int id);
  // The selected id, or kNone.
  int Selected() const { return selected_; }
  bool IsSelected(int id) const { return selected_ != kNone && selected_ == id; }

 signals:
  void clicked(int id);

 private:
  void setChecked(int id);
  void userClicked(int id);
  std::map<int, QRadioButton*> buttons_;
  int selected_ = kNone;
};
