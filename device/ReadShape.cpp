#include "device/ReadShape.h"

#include <algorithm>
#include <cstdint>
#include <vector>

bool MayAskBeside(const RegisterStanding& s, bool troubledToo) {
  if (s.refused) return false;
  if (!troubledToo && s.notBeside) return false;
  return s.answered || s.typeHas;
}

bool AloneStarvesNoNeighbour(int reg, const std::function<bool(int)>& has) {
  return (!has(reg - 1) || has(reg - 2)) && (!has(reg + 1) || has(reg + 2));
}

namespace {

struct Chooser {
  const ReadShapeFacts& f;
  // Each register's standing, asked of the unit's record once a choice.
  int base = f.start - f.maxValues;
  mutable std::vector<std::optional<RegisterStanding>> seen =
      std::vector<std::optional<RegisterStanding>>(static_cast<size_t>(f.n + 3 * f.maxValues + 2));

  RegisterStanding At(int reg) const {
    if (reg < 0 || reg > INT16_MAX) return NoRegister();
    const int k = reg - base;
    if (k < 0 || static_cast<size_t>(k) >= seen.size()) return f.standing(reg);
    std::optional<RegisterStanding>& s = seen[static_cast<size_t>(k)];
    if (!s) s = f.standing(reg);
    return *s;
  }
  bool Beside(int reg, bool troubledToo) const { return MayAskBeside(At(reg), troubledToo); }
  // None of its neighbours may be asked beside it: the one-register length is its only shape.
  bool Lone(int reg) const { return !Beside(reg - 1, true) && !Beside(reg + 1, true); }
  bool Tried(ReadRange shape) const { return f.tried && *f.tried == shape; }
  // Asked again after its shape went unanswered, beside registers the unit
  // never answered: alone, the register tells whether the silence is its own.
  bool SinglingOut() const {
    if (!f.reask || !f.unanswered || !f.tried) return false;
    if (f.patient) return true;
    for (int r = f.tried->first; r < f.tried->first + f.tried->n; ++r)
      if ((r < f.start || r >= f.start + f.n) && At(r).answered) return false;
    return true;
  }

  // The middle of a run of three between gaps: its silence asked alone would
  // hold the one-register length, each end's only shape without it. The
  // ends, read alone, tell whose the silence is instead. (In a pair between
  // gaps either one asked alone may be the silent one.)
  bool NeighbourNeedsTheOneLength() const {
    const int before = f.start - 1;
    const int after = f.start + f.n;
    if (!Beside(before, true) || !Beside(after, true)) return false;
    return !Beside(before - 1, true) && !Beside(after + 1, true);
  }

  // The shortest free run longer than wanted around the registers wanted,
  // of registers that may be asked beside them. `forward`: the one that
  // starts at the first wanted, where it fits (a run read in order takes its
  // values next); else the one with the fewest registers never answered.
  std::optional<ReadRange> Widened(bool troubledToo, bool apartToo, bool forward) const {
    const int end = f.start + f.n;
    // Counts, from `lo`, of the registers beside the wanted ones that may not
    // be asked, of those a read that went unanswered asked, and of those never
    // answered: each shape is then judged at once.
    const int lo = f.start - f.maxValues;
    const int hi = f.start + 2 * f.maxValues + 1;
    std::vector<int> bad(static_cast<size_t>(hi - lo + 1), 0);
    std::vector<int> apart(bad.size(), 0);
    std::vector<int> unknown(bad.size(), 0);
    for (int r = lo; r < hi; ++r) {
      const auto k = static_cast<size_t>(r - lo);
      const bool beside = r < f.start || r >= end;
      const RegisterStanding s = beside ? At(r) : RegisterStanding{};
      // One singled out as not answering would cost the read its reply; one
      // asked beside in the shape that just heard nothing may be its cause;
      // one a read telling it apart keeps out would tell nothing.
      const bool silentBeside = (beside && f.reask && f.unanswered && f.tried && r >= f.tried->first &&
                                 r < f.tried->first + f.tried->n) ||
                                (f.avoid && r >= f.avoid->first && r < f.avoid->first + f.avoid->n);
      bad[k + 1] = bad[k] + (beside && (!(MayAskBeside(s, troubledToo) && !s.singledOut) || silentBeside) ? 1 : 0);
      apart[k + 1] = apart[k] + (beside && s.suspect ? 1 : 0);
      unknown[k + 1] = unknown[k] + (beside && !s.answered ? 1 : 0);
    }
    const auto count = [lo](const std::vector<int>& sums, int from, int to) {
      return sums[static_cast<size_t>(to - lo)] - sums[static_cast<size_t>(from - lo)];
    };
    for (int n = f.n + 1; n <= f.maxValues; ++n) {
      if (!f.lengthFree(n)) continue;
      // While the size is being found a read is asked in words, two a
      // register, and a unit of 32-bit registers reads each word asked as a
      // register: all of those must be registers it has.
      const int reads = f.sizeKnown ? n : 2 * n;
      std::optional<ReadRange> best;
      int bestUnknown = reads + 1;
      for (int first = f.start; first >= end - n; --first) {
        if (first < 0 || first + reads - 1 > INT16_MAX) continue;
        const ReadRange shape{static_cast<int16_t>(first), static_cast<int16_t>(n)};
        if (Tried(shape)) continue;
        if (count(bad, first, first + reads) > 0) continue;
        // A register a read that went unanswered asked is not asked beside
        // the wanted ones (its silence would cost them their reply).
        if (!apartToo && count(apart, first, first + n) > 0) continue;
        if (forward && first == f.start) return shape;
        if (const int u = count(unknown, first, first + reads); u < bestUnknown) {
          best = shape;
          bestUnknown = u;
        }
      }
      if (best) return best;
    }
    return std::nullopt;
  }

  // Every longer length of the run of registers the unit has around it is
  // held by an owed reply: for now the one-register length is its only
  // shape, as a lone register's is, and it shares that length with them.
  // (A neighbour singled out does not end the run: a fault of this register
  // may have singled it out.)
  bool EveryLongerLengthOwed() const {
    const auto has = [this](int r) {
      const RegisterStanding s = At(r);
      return !s.refused && (s.answered || s.typeHas);
    };
    int first = f.start;
    int end = f.start + f.n;
    while (end - first < f.maxValues && has(first - 1)) --first;
    while (end - first < f.maxValues && has(end)) ++end;
    if (end - first <= f.n) return false;
    for (int n = f.n + 1; n <= end - first; ++n)
      if (f.lengthFree(n)) return false;
    return true;
  }

  // Its trouble is a silence of a read that asked beside it registers the
  // unit never answered, once, and every longer shape of its run takes one
  // of those in (a pair or short run between gaps): asked alone, it tells
  // whose the silence is.
  bool TroubleMayBeBeside(const RegisterStanding& own) const {
    // Silent again and again, but only beside such registers: where alone
    // it starves no neighbour (the end of a short run), asked alone it tells.
    // Inside a run its silence would hold the length its neighbours need last.
    // In a pair between gaps either register alone holds its partner's only
    // other shape, and nothing else tells them apart: never asking them
    // alone would leave the one that answers unread.
    const auto has = [this](int r) { return Beside(r, true); };
    const bool pair = (has(f.start - 1) && !has(f.start - 2) && !has(f.start + 1)) ||
                      (has(f.start + 1) && !has(f.start + 2) && !has(f.start - 1));
    return own.besideSuspect &&
           (!own.silentAgain || pair ||
            (AloneStarvesNoNeighbour(f.start, has) && (!has(f.start - 1) || !has(f.start + 1)))) &&
           EveryLongerShapeTakesInASuspect();
  }
  // Each register just beside the wanted ones is singled out as not
  // answering, or one the unit lacks: alone is the only shape left.
  bool EveryLongerShapeTakesInOneSingledOut() const {
    const auto closed = [this](int r) {
      const RegisterStanding s = At(r);
      return s.refused || !(s.answered || s.typeHas) || s.singledOut;
    };
    return closed(f.start - 1) && closed(f.start + f.n);
  }
  bool EveryLongerShapeTakesInASuspect() const {
    // Every longer shape takes in the register just before the wanted ones
    // or the one just after: each is a suspect, or one the unit lacks.
    const auto clean = [this](int r) {
      const RegisterStanding s = At(r);
      return !s.refused && (s.answered || s.typeHas) && !s.suspect;
    };
    return !clean(f.start - 1) && !clean(f.start + f.n);
  }

  // A run of three between gaps is read whole: a silence then holds the
  // run's length, which no shorter shape of its registers needs, so the
  // others are read apart from the silent one at once. Read in part (two of
  // it), the silence held the length the third needed without the silent one.
  std::optional<ReadRange> WholeRunOfThree() const {
    if (!f.sizeKnown || !f.mapKnown || f.reask || f.asWanted || f.avoid) return std::nullopt;
    const auto has = [this](int r) {
      const RegisterStanding s = At(r);
      return !s.refused && (s.answered || s.typeHas);
    };
    int first = f.start;
    int end = f.start + f.n;
    while (end - first <= kRunOfThree && has(first - 1)) --first;
    while (end - first <= kRunOfThree && has(end)) ++end;
    const int n = end - first;
    if (n != kRunOfThree || n <= f.n || n > f.maxValues || !f.lengthFree(n)) return std::nullopt;
    for (int r = first; r < end; ++r) {
      if (r >= f.start && r < f.start + f.n) continue;
      const RegisterStanding s = At(r);
      if (!MayAskBeside(s, false) || s.singledOut || s.suspect) return std::nullopt;
    }
    return ReadRange{static_cast<int16_t>(first), static_cast<int16_t>(n)};
  }
  static constexpr int kRunOfThree = 3;

  ReadShapeChoice Choose() const {
    const ReadRange wanted{f.start, f.n};
    const bool single = f.n == 1;
    const RegisterStanding own = At(f.start);
    // The one-register length is the lone registers': a register with
    // neighbours is asked alone only where nothing else is left.
    const bool lone = !f.sizeKnown || !f.mapKnown || !own.typeHas || Lone(f.start);
    const bool keptForLone = single && !lone;
    const bool free = f.lengthFree(f.n);
    if (const auto run = WholeRunOfThree()) return {run, ShapeWhy::RunOfThree};
    if (free && !Tried(wanted) && (!keptForLone || f.asWanted)) return {wanted, ShapeWhy::AsWanted};
    const ShapeWhy why = keptForLone && free ? ShapeWhy::KeptForLone : ShapeWhy::LengthOwed;
    // Neighbours whose reads failed for reasons of their own only where no
    // other shape is left.
    for (const bool troubledToo : {false, true})
      if (const auto shape = Widened(troubledToo, false, keptForLone && free)) return {shape, why};
    // No longer length is left without a register that went unanswered
    // beside it (a short run, a pair between gaps whose length is owed): the
    // register alone rather than with one that never answers, but never for
    // one singled out as not answering, or whose read went unanswered or
    // damaged lately (while that read's reply is owed, or, where it was
    // asked alone, until its values come: the trouble may be that
    // register's, and asked alone its fault would hold the lone registers
    // back), unless every longer
    // shape takes in registers of that read the unit never answered
    // (TroubleMayBeBeside), nor after its shape failed, unless to single
    // it out. Where every longer length of its run
    // is owed, though, the one-register length is its only shape, as it is a
    // lone register's: one the unit answered before (a request of it was
    // lost, and another's perhaps) shares that length with them, in trouble
    // or singled out; one never answered may never answer, nor one whose
    // attempts heard nothing again and again (it may have stopped answering).
    // One singled out whose neighbour, answered since it was last asked
    // alone, is a suspect now is asked alone as well: beside that neighbour
    // a silence may be the neighbour's, and would renew its own mark.
    // So is one whose every neighbour is singled out (or lacking), as a lone
    // register is, once its own fault's reply is no longer owed: no other
    // shape is left, and kept from this one until its values came, it was
    // never asked again.
    if (single && free && !Tried(wanted) &&
        ((!f.reask && own.answered && !own.silentAgain && EveryLongerLengthOwed()) ||
         (!f.reask && own.markOutlived && EveryLongerShapeTakesInASuspect()) ||
         (!f.reask && !own.faultOwed && EveryLongerShapeTakesInOneSingledOut()) ||
         (!own.singledOut && !((own.suspect || own.inTrouble) && NeighbourNeedsTheOneLength()) &&
          (f.reask ? SinglingOut() : !own.troubleOwed || TroubleMayBeBeside(own)))))
      return {wanted, ShapeWhy::AloneAtLast};
    // Registers asked together in an unanswered read last, and only for a
    // single register: never for a read asked again after its shape went
    // unanswered, and a read of several is asked in parts instead (each
    // finds its own shape; the one that meets a silence costs only itself).
    if (f.reask || f.n > 1) return {};
    // One singled out whose neighbour fell silent since waits for the
    // one-register length: asked beside that neighbour, its silence would
    // be taken for its own again.
    if (own.markOutlived && EveryLongerShapeTakesInASuspect()) return {};
    for (const bool troubledToo : {false, true})
      if (const auto shape = Widened(troubledToo, true, false)) return {shape, why};
    return {};
  }
};

}  // namespace

ReadShapeChoice ChooseReadShape(const ReadShapeFacts& facts) { return Chooser{facts}.Choose(); }
