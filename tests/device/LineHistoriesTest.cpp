// Seeded line histories: the program's own transactions (dump runs, board
// reads, register editor reads and writes, once-a-second background passes
// over one or three units) against model units on a model line, each history
// drawn from a seed: units answering in 5-40 ms or 0.9-2.5 s, or turning slow
// mid-run; a direct 9600-baud line or a network gateway adding latency and
// splitting frames; requests and replies lost, damaged, cut short, noise,
// another unit's frame, replies held seconds out of order, the program's
// reader held up. Every value the program takes is checked against the
// request whose reply carried it:
//  - a value comes only from a reply to the transaction's own request (its
//    attempts); where a unit held a reply out of order, from the same request
//    sent no earlier than the hold;
//  - on a clean line every transaction is answered at its first attempt.
// A failing history prints its seed, what was drawn and the line's trace
// (the model's events and the program's decisions), and its seed becomes a
// row of the regression table. VARNEL_HISTORIES sets how many histories run
// (VARNEL_HISTORY_SEED the first seed): `make soak` runs many more.
#include <gtest/gtest.h>

#include <QDir>
#include <random>
#include <string>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "support/FakeClock.h"
#include "support/ModelLine.h"
#include "support/TestEnvironment.h"

namespace {

using Fault = ModelLine::Fault;

// What one seed draws.
struct Plan {
  uint64_t seed = 0;
  std::vector<ModelLine::Unit> units;
  ModelLine::Gateway gateway;
  ModelLine::Faults faults;
  bool clean = false;    // nothing goes wrong: every transaction answered at once
  bool holds = false;    // a unit may answer out of order
  bool slow = false;     // a unit slower than the reply wait, from the start or from mid-run
  std::string text;
};

qint64 Draw(std::mt19937_64& rng, qint64 lo, qint64 hi) {
  return hi <= lo ? lo : std::uniform_int_distribution<qint64>(lo, hi)(rng);
}

Plan DrawPlan(uint64_t seed) {
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + 1);
  Plan plan;
  plan.seed = seed;
  const qint64 kind = Draw(rng, 0, 99);
  plan.clean = kind < 20;
  const int count = Draw(rng, 0, 3) == 0 ? 3 : 1;
  const bool words16 = Draw(rng, 0, 1) == 1;
  // Fast, slow from the start, or turning slow mid-run.
  const qint64 speed = plan.clean ? 0 : Draw(rng, 0, 9);
  for (int i = 0; i < count; ++i) {
    ModelLine::Unit unit;
    unit.address = static_cast<uint8_t>(i + 1);
    unit.words16 = words16;
    unit.replyUs = Draw(rng, 1000, 36000);
    unit.jitterUs = Draw(rng, 0, 4000);
    plan.slow = speed >= 8;
    if (speed == 8 && i == 0) {
      unit.slowFromUs = 0;
      unit.slowUs = Draw(rng, 900000, 2500000);
    } else if (speed == 9 && i == 0) {
      unit.slowFromUs = Draw(rng, 3000000, 30000000);
      unit.slowUs = Draw(rng, 900000, 2500000);
    }
    plan.units.push_back(unit);
  }
  if (Draw(rng, 0, 1) == 1) {
    plan.gateway.on = true;
    plan.gateway.minUs = Draw(rng, 5000, 50000);
    plan.gateway.maxUs = plan.gateway.minUs + Draw(rng, 0, 250000);
    plan.gateway.splitPercent = static_cast<int>(Draw(rng, 0, 30));
    plan.gateway.maxGapUs = plan.clean ? 150000 : 400000;
  }
  if (!plan.clean) {
    plan.faults.percent = static_cast<int>(Draw(rng, 1, 12));
    static constexpr Fault kAll[] = {Fault::DropRequest, Fault::DropReply, Fault::BadCrc,
                                     Fault::Truncate,    Fault::Noise,     Fault::OtherUnit};
    for (const Fault f : kAll)
      if (Draw(rng, 0, 2) > 0) plan.faults.kinds.push_back(f);
    plan.holds = Draw(rng, 0, 4) == 0;
    if (plan.holds) {
      plan.faults.kinds.push_back(Fault::Hold);
      plan.faults.holdMaxUs = Draw(rng, 1000000, 15000000);
    }
  }
  plan.faults.stallPercent = static_cast<int>(Draw(rng, 0, 1) == 1 ? Draw(rng, 1, 5) : 0);
  plan.faults.stallMaxUs = 600000;
  QString text = QStringLiteral("seed %1: %2 unit(s)%3").arg(seed).arg(count).arg(words16 ? " of 16-bit words" : "");
  for (const ModelLine::Unit& u : plan.units) {
    text += QStringLiteral("; unit %1 answers in %2-%3 ms").arg(u.address).arg(u.replyUs / 1000).arg((u.replyUs + u.jitterUs) / 1000);
    if (u.slowFromUs >= 0) text += QStringLiteral(", %1 ms late from %2 s").arg(u.slowUs / 1000).arg(u.slowFromUs / 1000000.0);
  }
  text += plan.gateway.on ? QStringLiteral("; gateway %1-%2 ms, %3 % split, gaps to %4 ms")
                                .arg(plan.gateway.minUs / 1000)
                                .arg(plan.gateway.maxUs / 1000)
                                .arg(plan.gateway.splitPercent)
                                .arg(plan.gateway.maxGapUs / 1000)
                          : QStringLiteral("; direct line");
  if (plan.clean) text += QStringLiteral("; clean");
  if (plan.faults.percent > 0) {
    text += QStringLiteral("; faults %1 %:").arg(plan.faults.percent);
    for (const Fault f : plan.faults.kinds) text += QStringLiteral(" %1").arg(static_cast<int>(f));
  }
  if (plan.holds) text += QStringLiteral("; holds to %1 s").arg(plan.faults.holdMaxUs / 1000000.0);
  if (plan.faults.stallPercent > 0) text += QStringLiteral("; reader held in %1 % of waits").arg(plan.faults.stallPercent);
  plan.text = text.toStdString();
  return plan;
}

struct Tally {
  int histories = 0;
  int transactions = 0;
  int values = 0;
  int failed = 0;
  int unconnectable = 0;  // a unit slower than three reply waits from the start
};

// One history: the program's transactions in a drawn order, each checked.
class History {
 public:
  explicit History(const Plan& plan) : plan_(plan), line_(clock_, plan.seed), rng_(plan.seed) {
    for (const ModelLine::Unit& u : plan.units) line_.AddUnit(u);
    line_.SetGateway(plan.gateway);
    line_.SetFaults(plan.faults);
    const auto keep = [this](const QString& text) {
      trace_.push_back(text.toStdString());
      if (trace_.size() > 400) trace_.erase(trace_.begin(), trace_.begin() + 100);
    };
    line_.note = keep;
    comms_.Init();
    comms_.SetControlProvider([this] { return &line_; });
    comms_.Trace().SetSink(keep);
  }

  // Empty when every value held; otherwise what went wrong and the trace.
  std::string Run(Tally& tally) {
    if (!comms_.OpenPort(1) || !comms_.EstablishDeviceByteOrderAndRegSize()) {
      // A unit whose first reply may come after the last of the three
      // attempts' waits cannot be connected: no value is taken.
      if (Unconnectable()) {
        ++tally.unconnectable;
        return failure_;
      }
      return Fail("could not connect");
    }
    line_.FaultsOn(true);
    for (int ops = static_cast<int>(Draw(rng_, 8, 16)); ops > 0 && failure_.empty(); --ops) {
      const qint64 op = Draw(rng_, 0, 99);
      if (op < 30) {
        const auto first = static_cast<int16_t>(Draw(rng_, 0, 450));
        for (int16_t r = first; r < first + Draw(rng_, 5, 30) && failure_.empty(); ++r) Read(1, r, 1, false);
      } else if (op < 45) {
        for (qint64 k = Draw(rng_, 3, 8); k > 0 && failure_.empty(); --k)
          Read(1, static_cast<int16_t>(Draw(rng_, 0, 500)), static_cast<int16_t>(Draw(rng_, 1, 8)), false);
      } else if (op < 60) {
        Read(1, static_cast<int16_t>(Draw(rng_, 0, 500)), 1, false);
      } else if (op < 70) {
        Write(static_cast<int16_t>(Draw(rng_, 100, 200)));
      } else {
        Passes(static_cast<int>(Draw(rng_, 3, 6)));
      }
      if (Draw(rng_, 0, 2) == 0) clock_.Advance(Draw(rng_, 0, 2000));
    }
    tally.transactions += transactions_;
    tally.values += values_;
    return failure_;
  }

 private:
  void Read(uint8_t slave, int16_t start, int16_t n, bool background) {
    CCommsManager::ValueArray values(n, 0);
    const size_t before = line_.Requests().size();
    const qint64 t0 = line_.NowUs();
    const bool ok = comms_.ReadRegisters(slave, start, n, values, QVariant(true));
    const size_t after = line_.Requests().size();
    ++transactions_;
    const QString what = QStringLiteral("read of %1 register(s) from %2 of unit %3%4")
                             .arg(n)
                             .arg(start)
                             .arg(slave)
                             .arg(background ? " in a pass" : "");
    if (plan_.clean && (!ok || after - before != 1)) {
      Fail(QStringLiteral("on a clean line the %1 %2 after %3 attempt(s)")
               .arg(what, ok ? QStringLiteral("was answered") : QStringLiteral("failed"))
               .arg(after - before));
      return;
    }
    if (!ok) return;
    std::vector<int32_t> got;
    for (const QVariant& v : values) got.push_back(static_cast<int32_t>(v.toLongLong()));
    const int index = line_.RequestOf(got);
    if (index < 0) {
      Fail(QStringLiteral("the %1 took values no reply carried").arg(what));
      return;
    }
    ++values_;
    const ModelLine::Request& source = line_.Requests()[static_cast<size_t>(index)];
    const QByteArray own = after > before ? line_.Requests()[after - 1].bytes : QByteArray();
    const bool ownAttempt = static_cast<size_t>(index) >= before && source.bytes == own;
    const bool heldSame = plan_.holds && source.bytes == own && source.sentUs >= t0 - plan_.faults.holdMaxUs - 1000000;
    if (!ownAttempt && !heldSame)
      Fail(QStringLiteral("the %1 took the reply to request #%2 (%3), sent %4 ms before it")
               .arg(what)
               .arg(index)
               .arg(QString::fromLatin1(source.bytes.toHex(' ')))
               .arg((t0 - source.sentUs) / 1000));
  }

  void Write(int16_t reg) {
    const CCommsManager::ValueArray values{static_cast<int>(Draw(rng_, 0, 100000))};
    const size_t before = line_.Requests().size();
    const bool ok = comms_.WriteRegisters(1, reg, 1, values);
    ++transactions_;
    if (plan_.clean && (!ok || line_.Requests().size() - before != 1))
      Fail(QStringLiteral("on a clean line the write of register %1 took %2 attempt(s)").arg(reg).arg(line_.Requests().size() - before));
  }

  // Background passes, one a second, over every unit.
  void Passes(int count) {
    for (int p = 0; p < count && failure_.empty(); ++p) {
      {
        const CCommsManager::Background pass(comms_);
        for (const ModelLine::Unit& u : plan_.units)
          for (qint64 k = Draw(rng_, 1, 3); k > 0 && failure_.empty(); --k)
            Read(u.address, static_cast<int16_t>(Draw(rng_, 0, 500)), static_cast<int16_t>(Draw(rng_, 1, 4)), true);
      }
      const qint64 now = clock_.PeekMs();
      clock_.Advance(1000 - now % 1000);
    }
  }

  bool Unconnectable() const {
    const ModelLine::Unit& unit = plan_.units.front();
    const qint64 gatewayUs = plan_.gateway.on ? 2 * plan_.gateway.maxUs : 0;
    return unit.slowFromUs == 0 && unit.slowUs + gatewayUs >= 1000 * CCommsManager::kAttempts * OwedReplies::kReplyWaitMs;
  }

  std::string Fail(const QString& what) {
    std::string text = plan_.text + "\n" + what.toStdString() + "\nthe line's last events:\n";
    const size_t from = trace_.size() > 80 ? trace_.size() - 80 : 0;
    for (size_t i = from; i < trace_.size(); ++i) text += "  " + trace_[i] + "\n";
    failure_ = text;
    return failure_;
  }

  const Plan& plan_;
  FakeClock clock_{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0};
  ModelLine line_;
  CCommsManager comms_;
  std::mt19937_64 rng_;
  std::vector<std::string> trace_;
  std::string failure_;
  int transactions_ = 0;
  int values_ = 0;
};

int EnvInt(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok ? v : fallback;
}

class LineHistoriesTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
  }
  // Runs the seeds; the first few failures are reported in full.
  void RunSeeds(const std::vector<uint64_t>& seeds) {
    Tally tally;
    int reported = 0;
    for (const uint64_t seed : seeds) {
      const Plan plan = DrawPlan(seed);
      History history(plan);
      const std::string failure = history.Run(tally);
      ++tally.histories;
      if (failure.empty()) continue;
      ++tally.failed;
      // One seed alone is asked for to be looked at: its whole report.
      if (reported++ < 3 || seeds.size() == 1) ADD_FAILURE() << failure;
      else std::printf("%s\n", failure.substr(0, failure.find("\nthe line's")).c_str());
    }
    std::printf("line histories: %d run, %d failed, %d transactions, %d values checked; %d units slower than three "
                "reply waits not connected\n",
                tally.histories, tally.failed, tally.transactions, tally.values, tally.unconnectable);
    EXPECT_EQ(tally.failed, 0);
  }
};

}  // namespace

// Seeds whose histories once went wrong, each with what it showed.
TEST_F(LineHistoriesTest, HistoriesThatOnceFailedHold) {
  RunSeeds({
      43,   // a retry's wait ended inside an owed reply: cut, it was taken for the retry's own, damaged,
            // and the third attempt's reply was taken by the next read
      857,  // noise, then a reply split by the network: its second piece was taken for the retry's own
            // reply, damaged, and that retry's reply was taken by the next read
      403,    // a lost request, an owed reply of a slow unit in its time: taken as the lost request's
      10276,  // a reply behind noise, in a retry's time: taken for the retry's own, damaged, and the
              // retry's reply was taken by the next read
      39753,  // a reply split by the network, its first piece at a retry's wait's end: counted as come,
              // then counted again when it came whole, so the last attempt's reply went unowed
      1114,   // a reply cut short, taken as proof that an owed reply of another length had come: that
              // one, held, was later taken by a read of its length
      203,    // a unit turned slow: a cut reply whose header answered a reply set aside was taken for the
              // attempt's own, so the next attempt's reply was taken by the next read
      2471,   // a reply held 10.7 s, after its time was over, taken by a read of its length
      29329,  // the rest of a reply split by the network, beginning with the unit's address, taken for a
              // retry's own reply, damaged
      22365,  // a unit 2 s slow from the start: its first reply, begun as the third attempt went out,
              // was no reply at all, and the unit could not be connected
      139198,  // a cut reply's header, then a whole reply: the header, which answered nothing, was taken
               // for the attempt's own reply
  });
}

TEST_F(LineHistoriesTest, EveryValueTakenAnswersItsOwnRequest) {
  const int count = EnvInt("VARNEL_HISTORIES", 2000);
  const auto first = static_cast<uint64_t>(EnvInt("VARNEL_HISTORY_SEED", 1));
  std::vector<uint64_t> seeds;
  for (int i = 0; i < count; ++i) seeds.push_back(first + static_cast<uint64_t>(i));
  RunSeeds(seeds);
}
