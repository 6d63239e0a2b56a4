// Seeded line histories (tests/support/LineHistory.h): the program's own
// transactions against model units on a model line, each history drawn from
// a seed, every value taken and every write reported done checked against
// the model. A failing history prints its seed, what was drawn, the line's
// trace and the command that replays it; its seed becomes a row of the
// regression table. A read of another register lost to the faults of the
// one register a plan strikes fails a run only past that plan's bound
// (SpreadBound). VARNEL_HISTORIES sets how many histories run and
// VARNEL_HISTORY_SEED the first seed (`make test` takes it from the commit,
// `make soak` from the time).
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/Globals.h"
#include "support/LineHistory.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"

namespace {

int HistoriesEnvInt(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok ? v : fallback;
}

// The share of fresh histories of a plan that lose a read of another
// register to its one register's faults, measured on seeds no commit drew,
// raised to the upper end of what those counts allow (docs/testing.md): the
// floor the 20 s horizon sets. The other plans allow none.
double SpreadRate(int plan) {
  switch (plan) {
    case 3: return 0.0005;
    case 4: return 0.025;
    case 6: return 0.0012;
    default: return 0.0;
  }
}

// The most histories of `count` such reads may cost by chance alone, but
// for one run in 10,000: the Poisson tail at the plan's rate. A spread of
// one register's faults well above that rate fails at once.
int SpreadBound(int plan, int count) {
  const double mean = SpreadRate(plan) * count;
  if (mean <= 0) return 0;
  double term = std::exp(-mean);
  double atMost = term;
  int k = 0;
  while (1.0 - atMost >= 1e-4) {
    ++k;
    term *= mean / k;
    atMost += term;
  }
  return k;
}

struct SeedRow {
  uint64_t seed;
  int version;
};

class LineHistoriesTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
  }
  // Runs the seeds; the first few failures are reported in full. Every
  // check fails the run at any count, but reads of other registers lost to
  // one register's faults: past the plan's bound for that many histories.
  static void RunSeeds(const std::vector<SeedRow>& seeds, int spreadBound = 0) {
    LineTally tally;
    int reported = 0;
    // One seed alone is asked for to be looked at: its whole report, a lost read failing it.
    if (seeds.size() == 1) spreadBound = 0;
    for (const SeedRow& row : seeds) {
      const LinePlan plan = DrawLinePlan(row.seed, row.version);
      std::string failure;
      std::string spread;
      {
        LineHistory history(plan);
        failure = history.Run(tally);
        spread = history.Spread();
      }
      ++tally.histories;
      if (failure.empty() && spread.empty()) continue;
      (failure.empty() ? tally.spread : tally.failed) += 1;
      const std::string& report = failure.empty() ? spread : failure;
      const std::string replay = "replay: cd build && QT_QPA_PLATFORM=offscreen VARNEL_HISTORIES=1 VARNEL_HISTORY_SEED=" +
                                 std::to_string(row.seed) +
                                 (row.version != 2 ? " VARNEL_HISTORY_PLAN=" + std::to_string(row.version) : "") +
                                 " bin/varnel_tests --gtest_filter='LineHistoriesTest.Every*'";
      if (failure.empty() && spreadBound > 0) {
        std::printf("%s\n  %s\n", report.substr(0, report.find("\nthe line's")).c_str(), replay.c_str());
        continue;
      }
      if (reported++ < 3 || seeds.size() == 1)
        ADD_FAILURE() << report << replay;
      else
        std::printf("%s\n  %s\n", report.substr(0, report.find("\nthe line's")).c_str(), replay.c_str());
    }
    std::printf("line histories: %d run, %d failed, %d lost a read of another register to one register's faults "
                "(%d allowed); %d transactions, %d values checked, %d writes checked; %d units slower than three "
                "reply waits not connected\n",
                tally.histories, tally.failed, tally.spread, spreadBound, tally.transactions, tally.values,
                tally.writes, tally.unconnectable);
    EXPECT_EQ(tally.failed, 0);
    EXPECT_LE(tally.spread, spreadBound) << "more histories lost a read of another register to one register's "
                                            "faults than chance gives at the plan's measured rate";
  }
  // A share of VARNEL_HISTORIES (2,000) histories of a plan, from VARNEL_HISTORY_SEED.
  static void RunShare(int version, int share, const char* what) {
    const int count = HistoriesEnvInt("VARNEL_HISTORIES", 2000) / share;
    bool given = false;
    const uint64_t first = qEnvironmentVariable("VARNEL_HISTORY_SEED").toULongLong(&given);
    const uint64_t from = given ? first : 1;
    std::printf("line histories %s: seeds %llu to %llu (plan %d)\n", what, static_cast<unsigned long long>(from),
                static_cast<unsigned long long>(from + count - 1), version);
    std::vector<SeedRow> seeds;
    for (int i = 0; i < count; ++i) seeds.push_back({from + static_cast<uint64_t>(i), version});
    RunSeeds(seeds, SpreadBound(version, count));
  }
};

}  // namespace

// Seeds whose histories once went wrong, each with what it showed. Those of
// the first plan draw the histories they drew then.
TEST_F(LineHistoriesTest, HistoriesThatOnceFailedHold) {
  RunSeeds({
      {777960, 2},  // a read asked in two parts whose first took the values the read before asked beside its own
      {43, 1},   // a retry's wait ended inside an owed reply: cut, it was taken for the retry's own, damaged,
                 // and the third attempt's reply was taken by the next read
      {857, 1},  // noise, then a reply split by the network: its second piece was taken for the retry's own
                 // reply, damaged, and that retry's reply was taken by the next read
      {403, 1},    // a lost request, an owed reply of a slow unit in its time: taken as the lost request's
      {10276, 1},  // a reply behind noise, in a retry's time: taken for the retry's own, damaged, and the
                   // retry's reply was taken by the next read
      {39753, 1},  // a reply split by the network, its first piece at a retry's wait's end: counted as come,
                   // then counted again when it came whole, so the last attempt's reply went unowed
      {1114, 1},   // a reply cut short, taken as proof that an owed reply of another length had come: that
                   // one, held, was later taken by a read of its length
      {203, 1},    // a unit turned slow: a cut reply whose header answered a reply set aside was taken for the
                   // attempt's own, so the next attempt's reply was taken by the next read
      {2471, 1},   // a reply held 10.7 s, after its time was over, taken by a read of its length
      {29329, 1},  // the rest of a reply split by the network, beginning with the unit's address, taken for a
                   // retry's own reply, damaged
      {22365, 1},  // a unit 2 s slow from the start: its first reply, begun as the third attempt went out,
                   // was no reply at all, and the unit could not be connected
      {139198, 1},  // a cut reply's header, then a whole reply: the header, which answered nothing, was taken
                    // for the attempt's own reply
      {1098008, 1},  // every length from n to n + 4 owed: the read went out at its own length and took a held reply
      {2018603, 1},  // the same, behind a gateway
      {2088823, 1},  // the same, a unit turned slow as well
      {5003481, 1},  // the same, 16-bit words behind a gateway
      {2095052, 1},  // three units behind a splitting gateway: the rest of unit 2's split reply, beginning
                     // 03 10, taken for unit 3's damaged reply, and the real one by unit 3's next read
      {1797297947002676, 2},  // a read asked in two parts, the first widened over both: the check took that
                              // part's clean reply for the whole read's, which the second part's failure failed
      {1797297947009985, 2},  // the same, the second part's reply cut short by a gateway's gap
      {1797298181272993, 2},  // the same, the second part not asked (a register alone between gaps)
      {1797298864205145, 2},  // a gateway handed over noise that left the line after a split reply together
                              // with the reply's rest, inside it; the frame passed its check by chance
      // Faults on one register's requests: no other register's read may fail for them.
      {11001446, 3},  // the faulted register, asked with its neighbour for the neighbour, then alone
      {12019802, 3},  // its held reply, damaged, ended another read's attempt
      {19079860, 3},  // its held reply, cut short, the same
      {22000593, 3},  // asked alone once its failed read's time was over, though no value of it had come
      {796000643, 3},  // its neighbour taken for the silent one when the faulted register answered later
      {792001568, 3},  // the same, its own trouble dropped with it, and it was asked alone
      {798001168, 3},  // a register only asked beside it, singled out as never answering once it answered
      {863100341, 3},  // asked alone in a dump after a passing silence, it answered: its neighbours, blamed,
                       // left it alone between marks, and its next fault held the lone registers' length
      // A turn of register size while a reply is owed.
      {801000194, 5},  // the byte-order read between went unanswered: the held reply, of the old size, was
                       // taken for a read of the new
      {386575814, 5},  // the main window's poll of 256, its replies held past its attempts and told later:
                       // 256 and 257 were kept as silent, and the register editor's read of 256 was not asked
      {1500500667, 5},  // the same poll asked in parts, 256 alone held: told later, 256 stayed in trouble for its
                        // owed time, and with 257 singled out the editor's read of 256 had no shape
      {3647138724, 5},  // replies held past a read's attempts left 47 singled out: the byte-order read after
                        // the register size was written was never asked
      // A register that never answers.
      {813000010, 4},  // its run's other registers kept in trouble from a read with it after it was singled out
      {813000026, 4},  // asked again and again, its silence left each length of its short run owed in turn
      {852000068, 4},  // every length of its short run owed by reads with it: a dump's read of its neighbour, in
                       // trouble with it, waited only for the one-register length and was not asked
      {3300000395, 4},  // a user's read of a pair between gaps silent three times: neither register was asked
                        // alone again, and the one that answers was never read while the pair's length was owed
      // Faults on one register again.
      {67204806, 6},  // in dumps, its neighbours each widened back over it until every length around one was owed
      {67201630, 6},  // asked alone after its trouble though it has neighbours: a doubtful 06 refusal left the
                      // one-register length owed, and a pool refresh went past the lone register 30
      {67411396, 3},  // asked alone in each pass after its trouble: a damaged reply held the one-register length,
                      // and the next pass left the lone register 30 unasked
      {92300857, 3},  // asked alone to tell it from registers asked with it, all suspects of one read: its own
                      // silence held the one-register length
      {91000256, 3},  // the same in a short run, one register beside it read only once another had answered
      {2110004859, 6},  // its read with a neighbour never answered went unanswered, and it was asked alone to
                        // tell whose the silence was: its own held the lone registers' length
      {2110005351, 6},  // the same, behind a gateway
      {2150023286, 6},  // in a dump, a neighbour in trouble from a read with it, its other neighbour singled out
                        // by that read's silence: alone its only shape, it was never asked again
      {2150011219, 6},  // the same, behind a gateway
      {2150018297, 6},  // the register itself, its trouble from reads of it alone over, was asked alone again and
                        // its lost request held the lone registers' length
      // Writes with echoes lost or held.
      {3632742628, 7},  // a write's read-back told its register apart from a neighbour by a read that asked it
                        // beside that one: the value it brought, the one written, was not taken, the register
                        // was asked again until every shape was owed, and the write was reported failed
      {1800700495, 7},  // a write's read-back of two registers asked in parts: the first part's tell-apart read
                        // brought the second's value, which no part kept, and the second had no shape left
  });
}

// Histories whose faults strike only the requests for one register: a read
// that does not ask for it gets its values (tests/support/LineHistory.h says
// which reads share its doubt; a few lose one, within the bound). A quarter
// as many as the other plan.
TEST_F(LineHistoriesTest, DoubtsOfOneRegisterCostNoOther) { RunShare(3, 4, "with faults on one register"); }

// Histories with one register that never answers: every read of another is
// answered, but for those tests/support/LineHistory.h excuses. An eighth as
// many as the other plan.
TEST_F(LineHistoriesTest, ARegisterThatNeverAnswersCostsNoOther) {
  RunShare(4, 8, "with a register that never answers");
}

// No reply owed from before a turn of the unit's register size or byte
// order is taken after it, and every value is decoded as the unit sent it.
TEST_F(LineHistoriesTest, NoReplyCrossesATurnOfSizeOrByteOrder) {
  RunShare(5, 8, "across turns of size and byte order");
}

// Histories whose refusals, lost and held requests strike only the requests
// for one register: the reads of others get their values, but for the lone
// registers its reads alone held back where every longer length was held
// (tests/support/LineHistory.h); a few lose one, within the bound. A
// sixteenth as many as the first plan.
TEST_F(LineHistoriesTest, RefusalsOfOneRegisterCostNoOther) { RunShare(6, 16, "with refusals of one register"); }

// Writes whose requests and echoes are lost or held (past 20 s too) reach
// the unit with the values reported written.
TEST_F(LineHistoriesTest, WritesWithLostOrHeldEchoesHold) { RunShare(7, 4, "of writes with echoes lost or held"); }

// VARNEL_HISTORY_PLAN=1 to 7 replays a seed of that plan (LineHistory.h).
TEST_F(LineHistoriesTest, EveryValueTakenAnswersItsOwnRequest) {
  const int count = HistoriesEnvInt("VARNEL_HISTORIES", 2000);
  const int version = HistoriesEnvInt("VARNEL_HISTORY_PLAN", 2);
  bool given = false;
  const uint64_t first = qEnvironmentVariable("VARNEL_HISTORY_SEED").toULongLong(&given);
  const uint64_t from = given ? first : 1;
  std::printf(
      "line histories: seeds %llu to %llu (plan %d); one alone: VARNEL_HISTORIES=1 VARNEL_HISTORY_SEED=<seed>%s "
      "bin/varnel_tests --gtest_filter='LineHistoriesTest.Every*'\n",
      static_cast<unsigned long long>(from), static_cast<unsigned long long>(from + count - 1), version,
      version != 2 ? (" VARNEL_HISTORY_PLAN=" + std::to_string(version)).c_str() : "");
  std::fflush(stdout);
  std::vector<SeedRow> seeds;
  for (int i = 0; i < count; ++i) seeds.push_back({from + static_cast<uint64_t>(i), version});
  RunSeeds(seeds, SpreadBound(version, count));
}
