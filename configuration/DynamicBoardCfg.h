#pragma once
// The decisions and device traffic of the dynamic viscometer's configuration
// window: its load, the handlers of its option buttons and lists, and the key
// rules and commit of its number boxes. The window implements the view; a
// selection made through the view runs the selected control's handler at
// once, as a user's choice does, and the handler decides by `Loading()`
// whether it writes.
#include <QChar>
#include <QString>
#include <cstdint>

#include "configuration/FloatEntry.h"

namespace DynamicCfg {

// Option group ids are the values the buttons write.
enum Variable : int { kDensity = 0, kTemperature = 2, kDynamic = 9, kKinematic = 10 };
enum Bubble : int { kBubbleOff = 0, kBubbleMedium = 2, kBubbleHigh = 4 };  // the trap counts of register 137
enum Source : int { kEnteredValue = 0, kFromBaseDensity = 1, kFromRefDensity = 2 };
constexpr int kNone = -1;

enum class List { TemperatureUnits, DensityUnits, DynViscosityUnits, KinViscosityUnits, Averaging };

// The number boxes; txtVFactor(k) is VFactor0 + k.
enum class Box {
  Limit4mA1,
  Limit20mA1,
  Limit4mA2,
  Limit20mA2,
  LineDensity,
  RefDensity,
  RefTemperature,
  VFactor0,
  VFactor1,
  VFactor2,
  VFactor3,
  VFactor4,
  VFactor5,
};
constexpr int kBoxes = 13;

struct BoxRule {
  int16_t reg;
  int16_t dataType;    // 1 signed decimal; 2 signed decimal with exponent
  int16_t liveOutput;  // the output whose live range the box sets, or -1
  bool liveIs20mA;
};
BoxRule RuleOf(Box box);

// The key rule of a number box: Backspace and digits; for data types 1 and 2
// also the locale's decimal symbol and "-"; for type 2 also "E" and "e".
bool AcceptsKey(QChar key, int16_t dataType, QChar decimalSymbol);

// The bubble filter: register 137 as the button it selects (0 off, 4 and more
// high, any other value medium), and the pair of 137 and 138 each writes.
int BubbleFromTrapCount(double trapCount);
struct BubblePair {
  int32_t trapCount;
  int32_t differenceMicroseconds;
};
BubblePair BubblePairOf(int bubble);

// Register 10 as the output-1 button it selects: none for a value the window
// offers no button for (the load then chooses dynamic viscosity and writes it).
int VariableFromRegister(double value);

// Where the window's parts stand for the connected unit.
struct Layout {
  bool twoVFactorRanges;  // software 1.10 and later: both columns with headings
  bool secondOutput;      // register 11 supported
};
Layout LayoutForUnit();

// What the window offers the logic.
class View {
 public:
  virtual ~View() = default;
  virtual void Repaint() = 0;
  virtual void FillOptionList(List list, int16_t reg) = 0;  // emptied first; selects nothing
  virtual void AddListEntry(List list, const QString& text) = 0;
  // Selects and runs the list's handler; nothing happens outside -1 .. count - 1.
  virtual void SelectListIndex(List list, int index) = 0;
  virtual int ListIndex(List list) const = 0;
  virtual QString ListText(List list) const = 0;  // of the selected entry
  // Select(kNone) deselects every button and runs nothing; a button's
  // selection runs its handler.
  virtual void SelectVariable(int id) = 0;
  virtual int SelectedVariable() const = 0;
  virtual void SelectBubble(int id) = 0;
  virtual void SelectSource(int id) = 0;
  virtual void SetBoxText(Box box, const ShownNumber& number) = 0;  // a fill by code
  virtual void SetUnitsCaptions(const QString& output1, const QString& output2) = 0;
  virtual void SetDensityUnitsText(const QString& text) = 0;
  virtual void SetTemperatureUnitsText(const QString& text) = 0;
  virtual void ShowDensityControls(bool lineDensity, bool refDensity, bool refTemperature) = 0;
  virtual void ReportError(const QString& message, const QString& title) = 0;
};

class Logic {
 public:
  explicit Logic(View& view) : view_(view) {}

  void LoadCurrentValues();
  bool Loading() const { return loading_; }

  void VariableClicked();
  void BubbleClicked(int bubble);
  void SourceClicked(int source);
  void AveragingClicked();
  void DensityUnitsClicked();
  void TemperatureUnitsClicked();
  void DynViscosityUnitsClicked();
  void KinViscosityUnitsClicked();

  // A key in a number box, given with the box's text before it takes effect:
  // whether the key is accepted. A limit box's live range takes the text's
  // number, whatever the key.
  bool BoxKey(Box box, QChar key, const QString& textBefore);
  // Enter (or a focus loss after an edit): writes the box's number, or shows
  // why not.
  EntryOutcome BoxCommit(Box box, const QString& text);
  // The box shows the unit's value again after a refused entry: its live
  // range follows.
  void BoxShown(Box box, const QString& text);

 private:
  void refreshUnitsLabels();
  void readOutputLimits();
  void readInto(int16_t reg, std::initializer_list<Box> boxes);
  void writeOption(int16_t reg, List list);

  View& view_;
  bool loading_ = false;
};

}  // namespace DynamicCfg
