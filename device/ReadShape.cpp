#include "device/ReadShape.h"

#include <cstdint>

bool MayAskBeside(const RegisterStanding& s, bool troubledToo) {
  if (s.refused) return false;
  if (!troubledToo && s.notBeside) return false;
  return s.answered || s.typeHas;
}

namespace {

struct Chooser {
  const ReadShapeFacts& f;

  RegisterStanding At(int reg) const {
    if (reg < 0 || reg > INT16_MAX) return NoRegister();
    return f.standing(reg);
  }
  bool Beside(int reg, bool troubledToo) const { return MayAskBeside(At(reg), troubledToo); }
  bool Apart(int a, int b) const { return f.apart && f.apart(a, b); }
  // None of its neighbours may be asked beside it: the one-register length is its only shape.
  bool Lone(int reg) const { return !Beside(reg - 1, true) && !Beside(reg + 1, true); }
  bool Tried(ReadRange shape) const { return f.tried && *f.tried == shape; }

  // The shortest free run longer than wanted around the registers wanted,
  // of registers that may be asked beside them. `forward`: the one that
  // starts at the first wanted, where it fits (a run read in order takes its
  // values next); else the one with the fewest registers never answered.
  std::optional<ReadRange> Widened(bool troubledToo, bool apartToo, bool forward) const {
    const int end = f.start + f.n;
    for (int n = f.n + 1; n <= f.maxValues; ++n) {
      if (!f.lengthFree(n)) continue;
      std::optional<ReadRange> best;
      int bestUnknown = n + 1;
      for (int first = f.start; first >= end - n; --first) {
        if (first < 0 || first + n - 1 > INT16_MAX) continue;
        const ReadRange shape{static_cast<int16_t>(first), static_cast<int16_t>(n)};
        if (Tried(shape)) continue;
        bool fits = true;
        int unknown = 0;
        for (int r = first; r < first + n && fits; ++r) {
          if (r >= f.start && r < end) continue;
          const RegisterStanding s = At(r);
          fits = MayAskBeside(s, troubledToo);
          for (int o = first; o < first + n && fits && !apartToo; ++o) fits = o == r || !Apart(r, o);
          unknown += s.answered ? 0 : 1;
        }
        if (!fits) continue;
        if (forward && first == f.start) return shape;
        if (unknown < bestUnknown) {
          best = shape;
          bestUnknown = unknown;
        }
      }
      if (best) return best;
    }
    return std::nullopt;
  }

  ReadShapeChoice Choose() const {
    const ReadRange wanted{f.start, f.n};
    const bool single = f.n == 1;
    const RegisterStanding own = At(f.start);
    // The one-register length is the lone registers': a register with
    // neighbours is asked alone only where nothing else is left.
    const bool lone = !f.sizeKnown || !f.mapKnown || !own.typeHas || Lone(f.start);
    const bool keptForLone = single && !lone;
    const bool free = f.lengthFree(f.n);
    if (free && !Tried(wanted) && (!keptForLone || f.asWanted)) return {wanted, ShapeWhy::AsWanted};
    const ShapeWhy why = keptForLone && free ? ShapeWhy::KeptForLone : ShapeWhy::LengthOwed;
    // Neighbours whose reads failed for reasons of their own only where no
    // other shape is left; registers asked together in an unanswered read
    // last, and never for a read asked again after its shape went unanswered.
    for (const bool apartToo : {false, true}) {
      if (apartToo && f.reask) break;
      for (const bool troubledToo : {false, true})
        if (const auto shape = Widened(troubledToo, apartToo, keptForLone && free && !apartToo)) return {shape, why};
    }
    // No longer length is left (a pair between gaps whose length is owed):
    // the register alone rather than not at all, but never after its shape
    // failed, nor for one singled out as not answering, or whose read went
    // unanswered or damaged lately: the trouble may be that register's, and
    // asked alone its fault would hold the lone registers back.
    if (!single || !free || f.reask || Tried(wanted) || own.singledOut || own.inTrouble) return {};
    return {wanted, ShapeWhy::AloneAtLast};
  }
};

}  // namespace

ReadShapeChoice ChooseReadShape(const ReadShapeFacts& facts) { return Chooser{facts}.Choose(); }
