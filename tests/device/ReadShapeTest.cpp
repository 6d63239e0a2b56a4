// The rules of a read's shape, one row each: a stretch of registers drawn as
// text, the lengths owed, what else is known, and the shape chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "device/ReadShape.h"

namespace {

// One character a register from register 0: '.' the unit has it, 'x' its
// type lacks it, 'r' refused beside others, 'n' not to be asked beside
// (reads with it failed), 't' in trouble, 'o' in trouble from a read beside
// others whose reply is no longer owed, 's' singled out as not answering,
// 'a' answered with values; 'T' and 'S' in trouble and singled out after
// it answered, 'R' in trouble after it answered, its attempts silent again
// and again; 'B' in trouble, its attempts silent again and again, beside
// registers the unit never answered; 'm' singled out, a neighbour that
// answered after it was last asked alone a suspect now; 'A' in trouble from
// a read of it alone whose reply is no longer owed, answered before.
struct Row {
  const char* rule;
  const char* map;
  int16_t start, n;
  std::set<int> owed;                   // lengths a reply of which is owed
  std::set<std::pair<int, int>> apart;  // asked together in a read that went unanswered
  ReadTry how;
  std::optional<ReadRange> shape;
  bool sizeUnknown = false;
  bool patient = false;
};

ReadShapeChoice Choose(const Row& row) {
  const std::string map = row.map;
  ReadShapeFacts f;
  f.start = row.start;
  f.n = row.n;
  f.maxValues = 8;
  f.sizeKnown = !row.sizeUnknown;
  f.asWanted = row.how.asWanted;
  f.reask = row.how.reask;
  f.tried = row.how.tried;
  f.unanswered = row.how.unanswered;
  f.patient = row.patient;
  f.lengthFree = [&](int n) { return !row.owed.contains(n); };
  f.standing = [&](int reg) {
    RegisterStanding s;
    const char c = reg >= 0 && static_cast<size_t>(reg) < map.size() ? map[static_cast<size_t>(reg)] : 'x';
    s.typeHas = c != 'x';
    s.refused = c == 'r';
    s.notBeside = c == 'n';
    s.inTrouble = c == 't' || c == 'T' || c == 'R' || c == 'B' || c == 'o' || c == 'A';
    s.troubleOwed = s.inTrouble && c != 'o';
    s.faultOwed = s.troubleOwed && c != 'A';
    s.silentAgain = c == 'R' || c == 'B';
    s.besideSuspect = c == 'B';
    s.singledOut = c == 's' || c == 'S' || c == 'm';
    s.markOutlived = c == 'm';
    s.answered = c == 'a' || c == 'T' || c == 'S' || c == 'R' || c == 'A';
    s.suspect = std::ranges::any_of(row.apart, [reg](const auto& pair) { return pair.first == reg || pair.second == reg; });
    return s;
  };
  return ChooseReadShape(f);
}

}  // namespace

TEST(ReadShapeTest, EachRuleChoosesItsShape) {
  const ReadTry plain;
  const ReadTry reaskAfter12{false, true, ReadRange{1, 2}};
  const ReadTry reaskAfter23{false, true, ReadRange{2, 2}};
  const ReadTry asWanted{true, false, std::nullopt};
  const ReadTry unansweredBeside{false, true, ReadRange{1, 2}, true};
  const ReadTry unansweredOver13{false, true, ReadRange{1, 3}, true};
  const ReadTry unansweredOver23{false, true, ReadRange{2, 2}, true};
  const Row rows[] = {
      {"a run is asked as wanted while its length is free", "......", 1, 3, {}, {}, plain, ReadRange{1, 3}},
      {"a register alone between gaps takes the one-register length", ".x.x..", 2, 1, {}, {}, plain, ReadRange{2, 1}},
      {"one with neighbours is asked with the one after it", "......", 2, 1, {}, {}, plain, ReadRange{2, 2}},
      {"with the one before where the one after is lacking", ".....x..", 4, 1, {}, {}, plain, ReadRange{3, 2}},
      {"a run of three between gaps is read whole", "x...x", 3, 1, {}, {}, plain, ReadRange{1, 3}},
      {"for a read of two of it too", "x...x", 2, 2, {}, {}, plain, ReadRange{1, 3}},
      {"not a run of four", "x....x", 2, 2, {}, {}, plain, ReadRange{2, 2}},
      {"but not over a suspect", "x...x", 3, 1, {}, {{1, 1}}, plain, ReadRange{2, 2}},
      {"nor where the run's length is owed", "x...x", 3, 1, {3}, {}, plain, ReadRange{2, 2}},
      {"an owed length: the shortest free one around", "......", 2, 1, {1, 2}, {}, plain, ReadRange{2, 3}},
      {"registers refused beside are not asked beside", "..r...", 1, 1, {}, {}, plain, ReadRange{0, 2}},
      {"one whose reads failed, only where nothing else is left", "n.n...", 1, 1, {}, {}, plain, ReadRange{1, 2}},
      {"asked as wanted to tell a refusal apart", "......", 2, 1, {}, {}, asWanted, ReadRange{2, 1}},
      {"a run none of whose lengths is free has no shape", "x..x..", 1, 2, {2, 3}, {}, plain, std::nullopt},
      {"registers of an unanswered read are not asked beside each other",
       "......",
       2,
       1,
       {},
       {{2, 3}},
       plain,
       ReadRange{1, 2}},
      {"where no other is left, alone rather than beside them", "x....x", 2, 1, {2}, {{2, 3}}, plain, ReadRange{2, 1}},
      {"and beside them where alone is owed too", "x....x", 2, 1, {1, 2}, {{2, 3}}, plain, ReadRange{2, 3}},
      {"but a read of several is read in parts instead", "x...x.", 2, 2, {2}, {{1, 2}}, plain, std::nullopt},
      {"a register singled out never takes it alone", "x.sx..", 2, 1, {2}, {}, plain, std::nullopt},
      {"nor is asked beside another", "x.s..x", 1, 1, {1, 2}, {}, plain, std::nullopt},
      {"but one whose neighbour fell silent since is asked alone", "xm.ax", 1, 1, {2}, {{2, 2}}, plain,
       ReadRange{1, 1}},
      {"or waits for that length, never beside the neighbour", "xm.ax", 1, 1, {1, 2}, {{2, 2}}, plain, std::nullopt},
      {"one whose neighbours are singled out is asked alone once its fault is no longer owed", "xsAx.", 2, 1, {},
       {{2, 2}}, plain, ReadRange{2, 1}},
      {"not while it is", "xsTx.", 2, 1, {}, {{2, 2}}, plain, std::nullopt},
      {"asked again: not its failed shape, nor alone", "x...x.", 1, 1, {}, {}, reaskAfter12, ReadRange{1, 3}},
      {"asked again with no other shape: none", "x..x..", 1, 1, {}, {}, reaskAfter12, std::nullopt},
      {"but alone after silence beside one never answered", "xt.x..", 1, 1, {2}, {}, unansweredBeside, ReadRange{1, 1}},
      {"not in the middle of a run of three", "x.t.x.", 2, 1, {2}, {}, unansweredOver23, std::nullopt},
      {"not after silence beside one that answered", "xtax..", 1, 1, {2}, {}, unansweredBeside, std::nullopt},
      {"but a patient read does",
       "xtax..",
       1,
       1,
       {2},
       {},
       unansweredBeside,
       ReadRange{1, 1},
       false,
       true},
      {"not even a patient one in the middle of a run of three",
       "x.t.x.",
       2,
       1,
       {2},
       {},
       unansweredOver23,
       std::nullopt,
       false,
       true},
      {"asked again: nothing of an unanswered read beside it",
       "x....x",
       2,
       1,
       {2},
       {{2, 3}},
       reaskAfter23,
       std::nullopt},
      {"asked again after a silence: nothing that was beside it then",
       ".aa.a.",
       2,
       1,
       {},
       {},
       unansweredOver23,
       ReadRange{1, 2}},
      {"not even registers that answered before: no shape", "x.aa..x", 1, 1, {}, {}, unansweredOver13, std::nullopt},
      {"a short run with its lengths owed: alone at last", "x..x..", 1, 1, {2}, {}, plain, ReadRange{1, 1}},
      {"nor one in trouble", "xt.x..", 1, 1, {2}, {}, plain, std::nullopt},
      {"but one whose trouble, from a read beside others, is no longer owed", "xo.x..", 1, 1, {2}, {}, plain,
       ReadRange{1, 1}},
      {"the middle of a run of three, every longer length owed", "x...x.", 2, 1, {2, 3}, {}, plain, ReadRange{2, 1}},
      {"but not one a silence left a suspect", "x...x.", 2, 1, {2, 3}, {{2, 3}}, plain, std::nullopt},
      {"but every longer length owed, one that answered before", "xT.x..", 1, 1, {2}, {}, plain, ReadRange{1, 1}},
      {"singled out too", "x.Sx..", 2, 1, {2}, {}, plain, ReadRange{2, 1}},
      {"not one silent again and again", "xR.x..", 1, 1, {2}, {}, plain, std::nullopt},
      {"but the end of a short run, silent only beside a suspect", "x.aBx.", 3, 1, {2}, {{2, 3}}, plain,
       ReadRange{3, 1}},
      {"nor inside a run", "x.aB..x", 3, 1, {}, {{2, 3}, {3, 4}}, plain, ReadRange{2, 2}},
      {"nor in a pair between gaps, whose partner has no other shape", "xB.x..", 1, 1, {2}, {{1, 2}}, plain,
       ReadRange{1, 1}},
      {"the second of such a pair too", "x.Bx..", 2, 1, {2}, {{1, 2}}, plain, ReadRange{2, 1}},
      {"not where its neighbour's only other shape is alone", "x.aB.x", 3, 1, {2, 3, 4}, {{2, 3}, {3, 4}}, plain,
       std::nullopt},
      {"a neighbour singled out does not end its run", "xT.s.x", 1, 1, {2}, {}, plain, std::nullopt},
      {"not while a longer length is free", "xT..x.", 1, 1, {2}, {{2, 3}}, plain, ReadRange{1, 3}},
      {"nor after its shape failed", "xT.x..", 1, 1, {2}, {}, reaskAfter12, std::nullopt},
      {"while the size is found, each word asked is a register the unit has",
       "....x...",
       1,
       1,
       {1},
       {},
       plain,
       ReadRange{0, 2},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    const ReadShapeChoice choice = Choose(row);
    EXPECT_EQ(choice.shape.has_value(), row.shape.has_value());
    if (choice.shape && row.shape) {
      EXPECT_EQ(choice.shape->first, row.shape->first);
      EXPECT_EQ(choice.shape->n, row.shape->n);
    }
  }
}
