#pragma once
// Which registers a read asks: the one place where what the line taught of a
// unit (its map, the registers it refused, those whose reads went
// unanswered, the lengths it owes) decides a read's shape.
//
// A read's reply carries only its byte count, so a read is asked in a length
// no owed read of its unit has. The one-register length is kept for the
// registers alone between two the unit lacks: any other register read alone
// is asked with a neighbour, the one after it first (the next read of a run
// read in order takes its value), and a read inside a run of three between
// gaps asks the whole run. Registers asked together in a read that
// went unanswered are not asked beside each other again while a shape
// without them is left: a register that never answers is singled out, and
// costs only itself.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct ReadRange {
  int16_t first = 0;
  int16_t n = 0;
  bool operator==(const ReadRange&) const = default;
};

// What is known of one register of the unit.
struct RegisterStanding {
  bool typeHas = true;      // by the unit type's map (true where none is known)
  bool refused = false;     // asked beside others and refused: the unit lacks it
  bool notBeside = false;   // reads asked with it got no usable reply
  bool answered = false;    // the unit answered it with values
  bool inTrouble = false;   // a read that asked it heard nothing or damaged bytes lately
  bool silentAgain = false; // in trouble, and more than one attempt in a row heard nothing
  bool troubleOwed = false;  // in trouble from a read of it alone, or one whose reply may still come
  bool faultOwed = false;  // in trouble from a read whose reply may still come
  bool singledOut = false;  // every other register of a read that went unanswered has answered since
  // Singled out, and a neighbour that answered after it was last asked
  // alone is a suspect now: a silence beside it may be the neighbour's.
  bool markOutlived = false;
  bool suspect = false;  // a read that went unanswered asked it, and it has not answered since
  bool besideSuspect = false;  // a read that went unanswered asked it beside others the unit never answered
};

// A register number outside the protocol's range: never asked.
inline RegisterStanding NoRegister() {
  RegisterStanding s;
  s.typeHas = false;
  s.refused = true;
  return s;
}

struct ReadShapeFacts {
  int16_t start = 0;
  int16_t n = 1;
  int maxValues = 62;
  bool sizeKnown = true;
  bool mapKnown = true;  // the unit type's register map
  // Told apart after a widened read was refused with exception 02: asked as
  // wanted where that length is free.
  bool asWanted = false;
  // Asked again after its shape failed (no reply, or a refusal but 02): not
  // in that shape, and with nothing beside it that a read which went
  // unanswered asked with its registers; not alone unless alone between
  // gaps, or its shape heard nothing and asked beside it only registers the
  // unit never answered (alone, it tells whose the silence is).
  bool reask = false;
  std::optional<ReadRange> tried;
  bool unanswered = false;  // that shape heard nothing of the unit
  // A read of an operation that waits out an owed length rather than name a
  // register (a dump): asked again after its shape heard nothing, it is
  // asked alone whatever was beside it, since a silence of its own holding
  // the one-register length then costs the lone registers a wait, not their
  // values.
  bool patient = false;
  // Registers a read telling others apart from them never takes in.
  std::optional<ReadRange> avoid;
  std::function<bool(int n)> lengthFree;
  // What is known of each register; `suspect` ones (of a read that went
  // unanswered, not answered since) are not asked beside a register read
  // for itself while another shape is left.
  std::function<RegisterStanding(int reg)> standing;
};

// How a read is asked again after a shape of it failed (see ReadShapeFacts).
struct ReadTry {
  bool asWanted = false;
  bool reask = false;
  std::optional<ReadRange> tried;
  bool unanswered = false;
  std::optional<ReadRange> avoid{};
};

enum class ShapeWhy : uint8_t {
  AsWanted,
  RunOfThree,   // widened: a run of three between gaps is read whole
  KeptForLone,  // widened: the one-register length is the lone registers'
  LengthOwed,   // widened: a reply of the wanted length is owed
  AloneAtLast,  // a register with neighbours asked alone: no longer length is left
  None,         // no shape is left
};

struct ReadShapeChoice {
  std::optional<ReadRange> shape;
  ShapeWhy why = ShapeWhy::None;
};

ReadShapeChoice ChooseReadShape(const ReadShapeFacts& facts);

// Whether a register may be asked beside others: the unit has it (answered,
// or its type has it), it was not refused beside others, and (unless
// `troubledToo`) reads with it did not fail otherwise.
bool MayAskBeside(const RegisterStanding& s, bool troubledToo);

// Whether `reg` asked alone holds the one-register length from no neighbour
// whose only other shape that is: each neighbour the unit `has` has another
// register beyond it.
bool AloneStarvesNoNeighbour(int reg, const std::function<bool(int)>& has);
