#include "support/LineHistory.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

#include "base/Services.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "support/InstrumentSim.h"
#include "support/UnitMaps.h"

namespace {

using Fault = ModelLine::Fault;

qint64 Draw(std::mt19937_64& rng, qint64 lo, qint64 hi) {
  return hi <= lo ? lo : std::uniform_int_distribution<qint64>(lo, hi)(rng);
}

// The maps are the same for every history: drawn from the database once.
const UnitMap& MapOf(int32_t unitType) {
  static std::array<UnitMap, kEveryUnitType.size()> maps;
  const auto at = static_cast<size_t>(std::ranges::find(kEveryUnitType, unitType) - kEveryUnitType.begin());
  if (maps[at].registers.empty()) maps[at] = DatabaseMapOf(unitType);
  return maps[at];
}

// The first model's plan, drawn as it always was.
void DrawFirstPlan(std::mt19937_64& rng, LinePlan& plan) {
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
}

// Units of a unit type's map (some lacking a register the database says
// they have), answering in 1 ms to 0.5 s, some slower than the reply wait
// from the start, for a while or for good; a direct line or a gateway; the
// faults of real lines.
void DrawPlan(std::mt19937_64& rng, LinePlan& plan) {
  plan.clean = Draw(rng, 0, 99) < 20;
  plan.unitType = kEveryUnitType[static_cast<size_t>(Draw(rng, 0, kEveryUnitType.size() - 1))];
  const int count = Draw(rng, 0, 3) == 0 ? 3 : 1;
  const bool words16 = Draw(rng, 0, 1) == 1;
  const bool gateway = Draw(rng, 0, 1) == 1;
  const UnitMap& map = MapOf(plan.unitType);
  for (int i = 0; i < count; ++i) {
    ModelLine::Unit unit;
    unit.address = static_cast<uint8_t>(i + 1);
    unit.words16 = words16;
    unit.registers = RegistersAnswered(map);
    if (Draw(rng, 0, 3) == 0) {
      for (qint64 k = Draw(rng, 1, 3); k > 0; --k) {
        const auto r = static_cast<size_t>(Draw(rng, 0, CDatabase::kRegisterCount - 1));
        // Registers 47 and 48 answer the connection's first read on every unit.
        if (r != 47 && r != 48) unit.registers[r] = false;
      }
    }
    const bool leisurely = Draw(rng, 0, 9) == 0 && !(plan.clean && gateway);
    unit.replyUs = leisurely ? Draw(rng, 100000, 400000) : Draw(rng, 1000, 36000);
    unit.jitterUs = leisurely ? Draw(rng, 0, 100000) : Draw(rng, 0, 4000);
    // Slower than the reply wait: from the start, from mid-run, or for a while.
    const qint64 speed = plan.clean ? 0 : Draw(rng, 0, 12);
    if (speed >= 10) {
      plan.slow = true;
      unit.slowFromUs = speed == 10 ? 0 : Draw(rng, 3000000, 30000000);
      if (speed == 12) unit.slowToUs = unit.slowFromUs + Draw(rng, 2000000, 30000000);
      unit.slowUs = Draw(rng, 900000, 2500000);
      unit.slowJitterUs = Draw(rng, 0, 600000);
    }
    plan.units.push_back(unit);
    plan.faults.otherAddresses.push_back(unit.address);
  }
  plan.faults.otherAddresses.push_back(99);
  if (gateway) {
    plan.gateway.on = true;
    plan.gateway.minUs = Draw(rng, 5000, 50000);
    plan.gateway.maxUs = plan.gateway.minUs + Draw(rng, 0, 250000);
    plan.gateway.splitPercent = static_cast<int>(Draw(rng, 0, 30));
    plan.gateway.maxGapUs = plan.clean ? 150000 : 400000;
    plan.gateway.gapAfterFrame = false;
  }
  if (!plan.clean) {
    plan.faults.percent = static_cast<int>(Draw(rng, 1, 12));
    static constexpr Fault kAll[] = {Fault::DropRequest, Fault::DropReply,   Fault::BadCrc,      Fault::Truncate,
                                     Fault::Noise,       Fault::OtherUnit,   Fault::Damage,      Fault::Exception04,
                                     Fault::Exception06, Fault::Collide};
    for (const Fault f : kAll)
      if (Draw(rng, 0, 2) > 0) plan.faults.kinds.push_back(f);
    plan.holds = Draw(rng, 0, 4) == 0;
    if (plan.holds) {
      plan.faults.kinds.push_back(Fault::Hold);
      plan.faults.holdMaxUs = Draw(rng, 1000000, 15000000);
      plan.faults.bargePercent = static_cast<int>(Draw(rng, 0, 50));
    }
  }
  plan.faults.stallPercent = static_cast<int>(Draw(rng, 0, 1) == 1 ? Draw(rng, 1, 5) : 0);
  plan.faults.stallMaxUs = 600000;
}

QString Describe(const LinePlan& plan) {
  QString text = QStringLiteral("seed %1 (plan %2): %3 unit(s)%4")
                     .arg(plan.seed)
                     .arg(plan.version)
                     .arg(plan.units.size())
                     .arg(plan.units.front().words16 ? " of 16-bit words" : "");
  if (plan.version >= 2) text += QStringLiteral(" of unit type %1").arg(plan.unitType);
  const std::vector<bool> typeMap = plan.version >= 2 ? MapOf(plan.unitType).registers : std::vector<bool>();
  for (const ModelLine::Unit& u : plan.units) {
    text += QStringLiteral("; unit %1 answers in %2-%3 ms").arg(u.address).arg(u.replyUs / 1000).arg((u.replyUs + u.jitterUs) / 1000);
    if (u.slowFromUs >= 0)
      text += QStringLiteral(", %1-%2 ms late from %3 s").arg(u.slowUs / 1000).arg((u.slowUs + u.slowJitterUs) / 1000).arg(u.slowFromUs / 1000000.0);
    if (u.slowToUs >= 0) text += QStringLiteral(" to %1 s").arg(u.slowToUs / 1000000.0);
    for (size_t r = 0; r < typeMap.size(); ++r)
      if (typeMap[r] && !u.registers[r]) text += QStringLiteral(", lacks %1").arg(r);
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
    for (const Fault f : plan.faults.kinds) text += QStringLiteral(" %1,").arg(QLatin1StringView(ModelLine::FaultName(f)));
  }
  if (plan.holds) text += QStringLiteral(" holds to %1 s").arg(plan.faults.holdMaxUs / 1000000.0);
  if (plan.faults.bargePercent > 0) text += QStringLiteral(", %1 % of them barging in").arg(plan.faults.bargePercent);
  if (plan.faults.stallPercent > 0) text += QStringLiteral("; reader held in %1 % of waits").arg(plan.faults.stallPercent);
  return text;
}

}  // namespace

LinePlan DrawOneRegisterFaultPlan(uint64_t seed) {
  std::mt19937_64 rng(seed * 0xD1B54A32D192ED03ULL + 7);
  LinePlan plan;
  plan.version = 3;
  plan.seed = seed;
  plan.unitType = kEveryUnitType[static_cast<size_t>(Draw(rng, 0, kEveryUnitType.size() - 1))];
  const UnitMap& map = MapOf(plan.unitType);
  ModelLine::Unit unit;
  unit.words16 = Draw(rng, 0, 1) == 1;
  unit.registers = RegistersAnswered(map);
  unit.replyUs = Draw(rng, 1000, 36000);
  unit.jitterUs = Draw(rng, 0, 4000);
  plan.units.push_back(unit);
  plan.faults.otherAddresses = {1, 99};
  if (Draw(rng, 0, 1) == 1) {
    plan.gateway.on = true;
    plan.gateway.minUs = Draw(rng, 5000, 50000);
    plan.gateway.maxUs = plan.gateway.minUs + Draw(rng, 0, 150000);
  }
  // The register: alone between registers the type lacks, or one with neighbours.
  std::vector<int> lone;
  std::vector<int> others;
  const std::vector<bool> answered = RegistersAnswered(map);
  for (int r = 1; r + 1 < CDatabase::kRegisterCount; ++r) {
    if (!map.registers[static_cast<size_t>(r)] || r == 47 || r == 48) continue;
    const bool alone = !answered[static_cast<size_t>(r - 1)] && !answered[static_cast<size_t>(r + 1)];
    (alone ? lone : others).push_back(r);
  }
  const std::vector<int>& from = lone.empty() || Draw(rng, 0, 1) == 0 ? others : lone;
  plan.faults.onlyRegister = from[static_cast<size_t>(Draw(rng, 0, static_cast<qint64>(from.size()) - 1))];
  plan.faults.percent = static_cast<int>(Draw(rng, 30, 100));
  static constexpr Fault kKinds[] = {Fault::DropRequest, Fault::DropReply, Fault::BadCrc, Fault::Truncate,
                                     Fault::Damage, Fault::Hold};
  for (const Fault f : kKinds)
    if (Draw(rng, 0, 2) > 0) plan.faults.kinds.push_back(f);
  if (plan.faults.kinds.empty()) plan.faults.kinds.push_back(Fault::DropRequest);
  plan.holds = std::ranges::find(plan.faults.kinds, Fault::Hold) != plan.faults.kinds.end();
  plan.faults.holdMaxUs = Draw(rng, 1000000, 15000000);
  plan.text = Describe(plan).toStdString() +
              QStringLiteral("; faults only on requests for register %1").arg(plan.faults.onlyRegister).toStdString();
  return plan;
}

namespace {

// One unit of the type's map, answering in 1 to 40 ms, on a direct line or
// behind a gateway that keeps frames whole.
void DrawPlainUnit(std::mt19937_64& rng, LinePlan& plan) {
  ModelLine::Unit unit;
  unit.words16 = Draw(rng, 0, 1) == 1;
  unit.registers = RegistersAnswered(MapOf(plan.unitType));
  unit.replyUs = Draw(rng, 1000, 36000);
  unit.jitterUs = Draw(rng, 0, 4000);
  plan.units.push_back(unit);
  plan.faults.otherAddresses = {1, 99};
  if (Draw(rng, 0, 1) == 1) {
    plan.gateway.on = true;
    plan.gateway.minUs = Draw(rng, 5000, 50000);
    plan.gateway.maxUs = plan.gateway.minUs + Draw(rng, 0, 150000);
  }
}

// A register the type has with a neighbour, or one alone between registers it lacks.
int DrawRegister(std::mt19937_64& rng, int32_t unitType, bool alone) {
  const std::vector<bool> answered = RegistersAnswered(MapOf(unitType));
  std::vector<int> lone;
  std::vector<int> others;
  for (int r = 1; r + 1 < CDatabase::kRegisterCount; ++r) {
    if (!MapOf(unitType).registers[static_cast<size_t>(r)] || r == 47 || r == 48) continue;
    (!answered[static_cast<size_t>(r - 1)] && !answered[static_cast<size_t>(r + 1)] ? lone : others).push_back(r);
  }
  const std::vector<int>& from = lone.empty() || !alone ? others : lone;
  return from[static_cast<size_t>(Draw(rng, 0, static_cast<qint64>(from.size()) - 1))];
}

// Plan 4: one register never answers, the standard densitometer's 9 or 264
// (registers on both sides, read in order by a dump) a third of the time.
LinePlan DrawSilentRegisterPlan(uint64_t seed) {
  std::mt19937_64 rng(seed * 0xA0761D6478BD642FULL + 4);
  LinePlan plan;
  plan.version = 4;
  plan.seed = seed;
  const bool standard = Draw(rng, 0, 2) == 0;
  plan.unitType =
      standard ? kUnitTR21Standard : kEveryUnitType[static_cast<size_t>(Draw(rng, 0, kEveryUnitType.size() - 1))];
  DrawPlainUnit(rng, plan);
  plan.faults.onlyRegister =
      standard ? (Draw(rng, 0, 1) == 0 ? 9 : 264) : DrawRegister(rng, plan.unitType, Draw(rng, 0, 3) == 0);
  plan.faults.percent = 100;
  static constexpr Fault kKinds[] = {Fault::DropRequest, Fault::DropReply, Fault::OtherAddress};
  for (const Fault f : kKinds)
    if (Draw(rng, 0, 1) == 1) plan.faults.kinds.push_back(f);
  if (plan.faults.kinds.empty()) plan.faults.kinds.push_back(Fault::DropReply);
  plan.text = Describe(plan).toStdString() +
              QStringLiteral("; register %1 never answers").arg(plan.faults.onlyRegister).toStdString();
  return plan;
}

// Plan 5: a unit that keeps its size and byte order in registers 48 and 47,
// which the history writes; replies held 1 to 6 s (so that they come after
// the turn), requests and replies lost.
LinePlan DrawTurningUnitPlan(uint64_t seed) {
  std::mt19937_64 rng(seed * 0xE7037ED1A0B428DBULL + 5);
  LinePlan plan;
  plan.version = 5;
  plan.seed = seed;
  plan.unitType = kEveryUnitType[static_cast<size_t>(Draw(rng, 0, kEveryUnitType.size() - 1))];
  DrawPlainUnit(rng, plan);
  ModelLine::Unit& unit = plan.units.front();
  unit.settings = true;
  unit.lsbFirst = Draw(rng, 0, 1) == 1;
  unit.registers[47] = unit.registers[48] = true;
  plan.faults.percent = static_cast<int>(Draw(rng, 5, 25));
  plan.faults.kinds = {Fault::Hold, Fault::DropRequest};
  if (Draw(rng, 0, 1) == 1) plan.faults.kinds.push_back(Fault::DropReply);
  plan.holds = true;
  plan.faults.holdMaxUs = Draw(rng, 1500000, 6000000);
  plan.text = Describe(plan).toStdString() + (unit.lsbFirst ? "; least significant byte first" : "") +
              "; its register size and byte order written";
  return plan;
}

// Plan 6: the requests for one register refused (04, 06) or lost: the
// vibrating viscometer's 140 (neighbours on both sides) a third of the time.
LinePlan DrawRefusalPlan(uint64_t seed) {
  std::mt19937_64 rng(seed * 0xC2B2AE3D27D4EB4FULL + 6);
  LinePlan plan;
  plan.version = 6;
  plan.seed = seed;
  const bool viscometer = Draw(rng, 0, 2) == 0;
  plan.unitType =
      viscometer ? kUnitVS31Quellmont : kEveryUnitType[static_cast<size_t>(Draw(rng, 0, kEveryUnitType.size() - 1))];
  DrawPlainUnit(rng, plan);
  plan.faults.onlyRegister = viscometer ? 140 : DrawRegister(rng, plan.unitType, Draw(rng, 0, 3) == 0);
  plan.faults.percent = static_cast<int>(Draw(rng, 40, 100));
  const qint64 refusals = Draw(rng, 0, 2);
  if (refusals != 1) plan.faults.kinds.push_back(Fault::Exception04);
  if (refusals != 0) plan.faults.kinds.push_back(Fault::Exception06);
  if (Draw(rng, 0, 2) > 0) plan.faults.kinds.push_back(Fault::DropRequest);
  if (Draw(rng, 0, 1) == 1) plan.faults.kinds.push_back(Fault::DropReply);
  if (Draw(rng, 0, 2) == 0) plan.faults.kinds.push_back(Fault::Hold);
  plan.holds = std::ranges::find(plan.faults.kinds, Fault::Hold) != plan.faults.kinds.end();
  plan.faults.holdMaxUs = Draw(rng, 1000000, 15000000);
  plan.text = Describe(plan).toStdString() +
              QStringLiteral("; faults only on requests for register %1").arg(plan.faults.onlyRegister).toStdString();
  return plan;
}

// Plan 7: writes of the same few registers again and again, requests and
// echoes lost or held, echoes up to 30 s (past the 20 s a read's reply is
// owed; a read's reply later than that may pass for a later read's).
LinePlan DrawEchoPlan(uint64_t seed) {
  std::mt19937_64 rng(seed * 0x94D049BB133111EBULL + 7);
  LinePlan plan;
  plan.version = 7;
  plan.seed = seed;
  plan.unitType = kEveryUnitType[static_cast<size_t>(Draw(rng, 0, kEveryUnitType.size() - 1))];
  DrawPlainUnit(rng, plan);
  plan.faults.percent = static_cast<int>(Draw(rng, 15, 40));
  plan.faults.kinds = {Fault::DropRequest, Fault::DropReply, Fault::Hold};
  if (Draw(rng, 0, 1) == 1) plan.faults.kinds.push_back(Fault::BadCrc);
  if (Draw(rng, 0, 1) == 1) plan.faults.kinds.push_back(Fault::Damage);
  plan.holds = true;
  plan.faults.holdMaxUs = Draw(rng, 1000000, 15000000);
  plan.faults.echoHoldMaxUs = Draw(rng, 21000000, 30000000);
  plan.text =
      Describe(plan).toStdString() + QStringLiteral(", echoes to %1 s; writes of a few registers again and again")
                                         .arg(plan.faults.echoHoldMaxUs / 1000000.0)
                                         .toStdString();
  return plan;
}

}  // namespace

LinePlan DrawLinePlan(uint64_t seed, int version) {
  switch (version) {
    case 3: return DrawOneRegisterFaultPlan(seed);
    case 4: return DrawSilentRegisterPlan(seed);
    case 5: return DrawTurningUnitPlan(seed);
    case 6: return DrawRefusalPlan(seed);
    case 7: return DrawEchoPlan(seed);
    default: break;
  }
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + 1);
  LinePlan plan;
  plan.version = version;
  plan.seed = seed;
  if (version == 1)
    DrawFirstPlan(rng, plan);
  else
    DrawPlan(rng, plan);
  plan.text = Describe(plan).toStdString();
  return plan;
}

LineHistory::LineHistory(const LinePlan& plan)
    : plan_(plan), clock_(QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0), line_(clock_, plan.seed),
      comms_(gCommsManager()), rng_(plan.seed), editorTurns_(plan.seed * 0x94D049BB133111EBULL + 5) {
  for (const ModelLine::Unit& u : plan.units) line_.AddUnit(u);
  line_.SetGateway(plan.gateway);
  line_.SetFaults(plan.faults);
  line_.KeepWrites(plan.version >= 2);
  const auto keep = [this](const QString& text) {
    trace_.push_back(text.toStdString());
    if (trace_.size() > 400) trace_.erase(trace_.begin(), trace_.begin() + 100);
  };
  line_.note = keep;
  // The program's own master, as the dump and the database reach it.
  comms_ = CCommsManager();
  comms_.Init();
  comms_.SetControlProvider([this] { return &line_; });
  comms_.Trace().SetSink([this, keep](const QString& text) {
    keep(text);
    NoteTrace(text);
  });
}

// The trace's line for each attempt sent, "<ms> sent <bytes> transaction <t>
// attempt <n>", and those that name a read, "<ms> read of <n> from <start> of unit <u>...".
void LineHistory::NoteTrace(const QString& traceLine) {
  // (That note is a read's too.)
  if (traceLine.contains(QStringLiteral("has not answered lately"))) silentLately_ = true;
  static const QRegularExpression kRead(QStringLiteral("^\\d+ read of (\\d+) from (\\d+) of unit (\\d+)"));
  if (const QRegularExpressionMatch r = kRead.match(traceLine); r.hasMatch()) {
    readsNoted_.push_back({r.captured(3).toInt(), r.captured(2).toInt(), r.captured(1).toInt()});
    return;
  }
  static const QRegularExpression kSent(QStringLiteral("^\\d+ sent ([0-9a-f ]+) transaction (\\d+) attempt (\\d+)$"));
  const QRegularExpressionMatch m = kSent.match(traceLine);
  if (!m.hasMatch()) return;
  const uint32_t transaction = m.captured(2).toUInt();
  // Said just after it went on the line (a probe's attempt is not said so).
  if (!line_.Requests().empty()) transactionOf_[line_.Requests().size() - 1] = transaction;
  const auto [first, inserted] = attempts_.emplace(transaction, m.captured(1));
  if (!inserted && first->second != m.captured(1))
    misdeeds_.push_back(QStringLiteral("attempt %1 of transaction %2 sent %3, its first %4")
                            .arg(m.captured(3), m.captured(2), m.captured(1), first->second));
}

void LineHistory::CheckLine() {
  for (QString& m : line_.TakeMisdeeds()) misdeeds_.push_back(std::move(m));
  if (!misdeeds_.empty() && failure_.empty()) Fail(QStringLiteral("on the line: ") + misdeeds_.front());
  misdeeds_.clear();
}

LineHistory::~LineHistory() {
  comms_.ClosePort();
  comms_ = CCommsManager();
}

bool LineHistory::Connect() {
  if (!comms_.OpenPort(1)) {
    Fail(QStringLiteral("could not open the port"));
    return false;
  }
  comms_.SetDeviceSlaveAddress(1);
  if (!comms_.EstablishDeviceByteOrderAndRegSize()) {
    if (!Unconnectable()) Fail(QStringLiteral("could not connect"));
    return false;
  }
  valuesUs_ = line_.NowUs();
  if (plan_.version >= 2) {
    // Connected as that unit type: the program's map is the database's for it.
    gConnectedUnit().SetUnitType(plan_.unitType);
    const UnitMap& map = MapOf(plan_.unitType);
    comms_.InitRegisterPool(CDatabase::kRegisterCount, map.registers, map.dataTypes);
  }
  CheckLine();
  return failure_.empty();
}

std::string LineHistory::Run(LineTally& tally) {
  if (!Connect()) {
    // A unit whose first reply may come after the last of the three
    // attempts' waits cannot be connected: no value is taken.
    if (failure_.empty()) ++tally.unconnectable;
    return failure_;
  }
  line_.FaultsOn(true);
  // Plan 7's registers, written again and again: runs the unit has.
  while (plan_.version == 7 && spots_.size() < 2) {
    const auto n = static_cast<int16_t>(Draw(rng_, 1, 3));
    const auto start = static_cast<int16_t>(Draw(rng_, 100, 500 - n));
    if (!line_.Lacks(1, start, n)) spots_.emplace_back(start, n);
  }
  for (int ops = static_cast<int>(Draw(rng_, 8, 16)); ops > 0 && failure_.empty() && !ended_; --ops, CheckLine()) {
    const qint64 op = Draw(rng_, 0, 99);
    if (plan_.version >= 4) {
      Operation(op);
    } else if (plan_.version == 1) {
      if (op < 30) {
        const auto first = static_cast<int16_t>(Draw(rng_, 0, 450));
        for (int16_t r = first; r < first + Draw(rng_, 5, 30) && failure_.empty(); ++r) Read(1, r, 1);
      } else if (op < 45) {
        for (qint64 k = Draw(rng_, 3, 8); k > 0 && failure_.empty(); --k)
          Read(1, static_cast<int16_t>(Draw(rng_, 0, 500)), static_cast<int16_t>(Draw(rng_, 1, 8)));
      } else if (op < 60) {
        Read(1, static_cast<int16_t>(Draw(rng_, 0, 500)), 1);
      } else if (op < 70) {
        const auto reg = static_cast<int16_t>(Draw(rng_, 100, 200));
        Write(1, reg, {static_cast<int>(Draw(rng_, 0, 100000))});
      } else {
        Passes(static_cast<int>(Draw(rng_, 3, 6)));
      }
    } else if (op < 25) {
      const auto first = static_cast<int16_t>(Draw(rng_, 0, CDatabase::kRegisterCount - 1));
      DumpRun(first, static_cast<int>(Draw(rng_, 5, 40)));
    } else if (op < 40) {
      for (qint64 k = Draw(rng_, 2, 6); k > 0 && failure_.empty(); --k) {
        const int16_t n = DrawCount();
        Read(1, DrawStart(n), n);
      }
    } else if (op < 50) {
      // A register written and read back, or a few written together.
      const auto n = static_cast<int16_t>(Draw(rng_, 1, 3));
      const auto start = static_cast<int16_t>(Draw(rng_, 100, 500 - n));
      CCommsManager::ValueArray values;
      for (int i = 0; i < n; ++i) values.push_back(line_.FreshValue());
      if (Write(1, start, values) && Draw(rng_, 0, 1) == 1) Read(1, start, n);
    } else if (op < 62) {
      PoolRefresh();
    } else {
      Passes(static_cast<int>(Draw(rng_, 3, 6)));
    }
    if (Draw(rng_, 0, 2) == 0) clock_.Advance(Draw(rng_, 0, 2000));
  }
  tally.transactions += transactions_;
  tally.values += values_;
  tally.writes += writes_;
  return failure_;
}

// Mostly a start inside a run of registers the program's map has, so that
// most reads are answered with values.
int16_t LineHistory::DrawStart(int16_t n) {
  const auto start = static_cast<int16_t>(Draw(rng_, 0, CDatabase::kRegisterCount - n));
  // Under faults on one register, no read the unit refuses: a refusal while
  // that register's reply is owed may be its, and is not taken (a doubt of
  // another kind).
  if (plan_.faults.onlyRegister < 0 && Draw(rng_, 0, 4) == 0) return start;
  const std::vector<bool>& map = MapOf(plan_.unitType).registers;
  for (int16_t s = start; s + n <= CDatabase::kRegisterCount; ++s)
    if (std::all_of(map.begin() + s, map.begin() + s + n, [](bool has) { return has; })) return s;
  if (plan_.faults.onlyRegister >= 0)
    for (int16_t s = 0; s < start; ++s)
      if (std::all_of(map.begin() + s, map.begin() + s + n, [](bool has) { return has; })) return s;
  return start;
}

// A few registers, as the windows read them, or up to the most a request may ask.
int16_t LineHistory::DrawCount() {
  const auto n = static_cast<int16_t>(Draw(rng_, 0, 1) == 0 ? Draw(rng_, 1, 8) : Draw(rng_, 9, CCommsManager::kMaxValuesPerRequest));
  if (plan_.faults.onlyRegister < 0) return n;
  // Under faults on one register no read the unit refuses: none longer than its longest run.
  int longest = 0;
  int run = 0;
  for (const bool has : MapOf(plan_.unitType).registers) longest = std::max(longest, run = has ? run + 1 : 0);
  return static_cast<int16_t>(std::min<int>(n, longest));
}

bool LineHistory::Read(uint8_t slave, int16_t start, int16_t n, bool background) {
  if (!background) {
    opStrikes_ = line_.Strikes();
    opStruck_ = struck_.size();
  }
  CCommsManager::ValueArray values(n, 0);
  const size_t before = line_.Requests().size();
  readsNoted_.clear();
  const bool ok = comms_.ReadRegisters(slave, start, n, values, QVariant(true));
  NoteStruck(before);
  const size_t after = line_.Requests().size();
  ++transactions_;
  const QString what = QStringLiteral("read of %1 register(s) from %2 of unit %3%4")
                           .arg(n)
                           .arg(start)
                           .arg(slave)
                           .arg(background ? " in a pass" : "");
  CheckClean(after - before, ok, slave, start, n, what);
  readBefore_ = before;
  CheckNoDoubtSpread(ok, slave, start, n, what);
  CheckLine();
  CheckAnswered(slave, start, n, before, after, ok, what);
  // Values the read before asked beside its own (all of them when nothing
  // was sent, a first part's when it was asked in parts) come from its replies.
  const std::pair<size_t, size_t> from_to{after == before ? lastOnLine_.first : std::min(before, lastOnLine_.first),
                                          after == before ? lastOnLine_.second : after};
  const auto [from, to] = from_to;
  if (after != before) lastOnLine_ = {before, after};
  if (!ok || !failure_.empty()) return ok;
  valuesUs_ = line_.NowUs();
  std::vector<int32_t> got;
  for (const QVariant& v : values) got.push_back(static_cast<int32_t>(v.toLongLong()));
  CheckValues(slave, start, got, from, to, what);
  return ok;
}

bool LineHistory::Write(uint8_t slave, int16_t start, const CCommsManager::ValueArray& values) {
  const ModelLine::Unit framing = line_.UnitNow(slave);
  const size_t before = line_.Requests().size();
  const auto n = static_cast<int16_t>(values.size());
  const bool ok = comms_.WriteRegisters(slave, start, n, values);
  lastOnLine_ = {before, line_.Requests().size()};
  ++transactions_;
  const QString what = QStringLiteral("write of %1 register(s) from %2 of unit %3").arg(n).arg(start).arg(slave);
  const size_t after = line_.Requests().size();
  CheckClean(after - before, ok, slave, start, n, what);
  CheckLine();
  if (failure_.empty() && plan_.version >= 2)
    CheckWriteOnTheLine(slave, start, values, before, after, ok, what, framing);
  if (!ok || !failure_.empty() || plan_.version < 2) return ok;
  ++writes_;
  for (int16_t i = 0; i < n; ++i) {
    const std::optional<int32_t> held = line_.Holds(slave, start + i);
    const auto wanted = static_cast<int32_t>(values[i].toLongLong());
    if (held != wanted) {
      Fail(QStringLiteral("the %1 was reported done, but the unit holds %2 in register %3, not %4")
               .arg(what, held ? QString::number(*held) : QStringLiteral("nothing written"))
               .arg(start + i)
               .arg(wanted));
      break;
    }
  }
  return ok;
}

void LineHistory::CheckClean(size_t requests, bool ok, uint8_t slave, int16_t start, int16_t n, const QString& what) {
  if (!plan_.clean || !failure_.empty()) return;
  // A register the unit lacks is refused at once: answered all the same
  // (the program may ask again before it believes the unit lacks it).
  const bool refused = !ok && line_.Lacks(slave, start, n) && comms_.LastResult().outcome == CCommsManager::Outcome::Exception;
  // A read asked with registers beside its own (a register alone is asked
  // with a neighbour) that the unit lacks although its type has them is
  // refused, and asked again without them: at most once for each side.
  int besideRefused = 0;
  const std::vector<ModelLine::Request>& sent = line_.Requests();
  for (size_t i = sent.size() - std::min(requests, sent.size()); i < sent.size(); ++i)
    if (sent[i].exception == 2 && !line_.Lacks(slave, start, n) && line_.Lacks(slave, sent[i].first, sent[i].count))
      ++besideRefused;
  // None: taken from the values the read before asked beside its own.
  if (!refused && (!ok || requests - static_cast<size_t>(std::min(besideRefused, 2)) > 1))
    Fail(QStringLiteral("on a clean line the %1 %2 after %3 attempt(s)")
             .arg(what, ok ? QStringLiteral("was answered") : QStringLiteral("failed (") + comms_.LastResult().Describe() + ")")
             .arg(requests));
}

bool LineHistory::LoneByMap(int reg) const {
  const std::vector<bool> map = RegistersAnswered(MapOf(plan_.unitType));
  const auto has = [&map](int r) { return r >= 0 && r < static_cast<int>(map.size()) && map[static_cast<size_t>(r)]; };
  return has(reg) && !has(reg - 1) && !has(reg + 1);
}

// The same by the registers the unit has (its type's, but those it lacks).
bool LineHistory::LoneOnUnit(uint8_t slave, int reg) const {
  const auto has = [&](int r) { return r >= 0 && r < CDatabase::kRegisterCount && !line_.Lacks(slave, r, 1); };
  return has(reg) && !has(reg - 1) && !has(reg + 1);
}

// Whether every run of registers the unit has that is longer than the read
// and holds it holds `target` too: the read's register sits between the
// target and a register the unit lacks, so only its one-register length,
// kept for the registers alone between gaps, is left to it.
bool LineHistory::WidenedOnlyOver(int start, int n, int target) const {
  const std::vector<bool> map = RegistersAnswered(MapOf(plan_.unitType));
  const auto has = [&map](int r) { return r >= 0 && r < static_cast<int>(map.size()) && map[static_cast<size_t>(r)]; };
  const int end = start + n;
  if (target == end) return !has(start - 1);
  if (target == start - 1) return !has(end);
  return false;
}

// Every register a struck request asked for, whichever read it was for (a
// block read ahead, a shape widened over its neighbours), and those of a
// request whose reply the fault's frames reached first (held or damaged,
// they are the only bytes that can keep a reply from coming clean).
void LineHistory::NoteStruck(size_t fromRequest) {
  if (plan_.faults.onlyRegister < 0) return;
  const std::vector<ModelLine::Request>& sent = line_.Requests();
  for (size_t i = fromRequest; i < sent.size(); ++i)
    if ((sent[i].fault != Fault::None || !line_.HeardClean(i)) && sent[i].function == 3)
      struck_.push_back({static_cast<int16_t>(sent[i].first), static_cast<int16_t>(sent[i].count), sent[i].sentUs});
}

// Whether a request the fault struck lately (the faulted register's, or
// one its frames reached) had each length the read may be asked in: its
// own, and each of a run of the unit's registers around it.
bool LineHistory::EveryLengthStruck(uint8_t slave, int16_t start, int16_t n) const {
  // The faulted register asked alone though it has neighbours holds the lone
  // registers' length by the program's choice, not the fault's, unless the
  // fault's requests hold every longer length it has: then the one-register
  // length is its only shape, which the lone registers share.
  const int target = plan_.faults.onlyRegister;
  if (plan_.version == 6 && !LoneOnUnit(slave, target)) return EveryLengthStruckNotByChoice(slave, start, n);
  const bool onlyAlone = LoneOnUnit(slave, target) ||
                         (target + 1 < CDatabase::kRegisterCount && !line_.Lacks(slave, target + 1, 1) &&
                          EveryLengthHeld(struck_, slave, static_cast<int16_t>(target), 2, true)) ||
                         (target > 0 && !line_.Lacks(slave, target - 1, 1) &&
                          EveryLengthHeld(struck_, slave, static_cast<int16_t>(target - 1), 2, true));
  return EveryLengthHeld(struck_, slave, start, n, !onlyAlone);
}

// Under refusals, where the faulted register has neighbours: a request of it
// alone holds the lone registers' length as its only shape only where struck
// requests held every longer length of its run when it went out. Asked alone
// while a longer length was free, it took that length by the program's
// choice, and what that costs the lone registers is counted, though struck
// requests held the longer lengths afterwards.
bool LineHistory::EveryLengthStruckNotByChoice(uint8_t slave, int16_t start, int16_t n) const {
  const int target = plan_.faults.onlyRegister;
  const auto runAround = [&](int first, int end) {
    while (first > 0 && !line_.Lacks(slave, first - 1, 1)) --first;
    while (end < CDatabase::kRegisterCount && !line_.Lacks(slave, end, 1)) ++end;
    return std::min(end - first, static_cast<int>(CCommsManager::kMaxValuesPerRequest));
  };
  const qint64 owedUs = 1000 * (OwedReplies::kOwedMs + 10000);
  const int targetLongest = runAround(target, target + 1);
  const auto onlyShape = [&](const Struck& alone) {
    for (int length = 2; length <= targetLongest; ++length)
      if (std::ranges::none_of(struck_, [&](const Struck& s) {
            return s.n == length && s.us < alone.us && alone.us - s.us < owedUs;
          }))
        return false;
    return true;
  };
  const int longest = runAround(start, start + n);
  for (int length = n; length <= longest; ++length)
    if (std::ranges::none_of(struck_, [&](const Struck& s) {
          return s.n == length && StruckLately(s) && (s.n != 1 || s.first != target || onlyShape(s));
        }))
      return false;
  return true;
}

bool LineHistory::EveryLengthHeld(const std::vector<Struck>& by, uint8_t slave, int16_t start, int16_t n,
                                  bool notAloneTarget) const {
  int first = start;
  int end = start + n;
  while (first > 0 && !line_.Lacks(slave, first - 1, 1)) --first;
  while (end < CDatabase::kRegisterCount && !line_.Lacks(slave, end, 1)) ++end;
  const int longest = std::min(end - first, static_cast<int>(CCommsManager::kMaxValuesPerRequest));
  const int target = plan_.faults.onlyRegister;
  for (int length = n; length <= longest; ++length)
    if (std::ranges::none_of(by, [&](const Struck& s) {
          return s.n == length && StruckLately(s) && !(notAloneTarget && s.n == 1 && s.first == target);
        }))
      return false;
  return true;
}

bool LineHistory::StruckLately(const Struck& s) const {
  // Its attempts owed for 20 s from the last, which may come some seconds after the first.
  return line_.NowUs() - s.us < 1000 * (OwedReplies::kOwedMs + 10000);
}

bool LineHistory::SharedTheFault(int16_t start, int16_t n) const {
  return std::ranges::any_of(struck_, [&](const Struck& s) {
    return StruckLately(s) && s.first < start + n && start < s.first + s.n;
  });
}

void LineHistory::CheckNoDoubtSpread(bool ok, uint8_t slave, int16_t start, int16_t n, const QString& what) {
  const int target = plan_.faults.onlyRegister;
  if (plan_.version == 4 && !ok && failure_.empty()) {
    CheckSilenceSpread(slave, start, n, what);
    return;
  }
  // Not in an operation the fault fell in, nor one whose request its frames struck.
  if (target < 0 || ok || !failure_.empty() || opStrikes_ == 0 || line_.Strikes() != opStrikes_ ||
      struck_.size() != opStruck_)
    return;
  if (start <= target && target < start + n) return;  // its own
  if (n == 1 && LoneOnUnit(slave, target) && LoneOnUnit(slave, start)) return;  // its only shape is the register's
  if (WidenedOnlyOver(start, n, target)) return;  // every longer shape of it asks that register too
  if (EveryLengthStruck(slave, start, n)) return;  // the fault's requests hold every length it has
  if (SharedTheFault(start, n)) return;  // read with it when the fault struck: the doubt is theirs together
  if (line_.Lacks(slave, start, n) || !comms_.IsAnswering(slave)) return;
  // A background pass asks a unit nothing more once it gave the pass no reply.
  if (comms_.LastResult().outcome == CCommsManager::Outcome::NotSent) return;
  NoteSpread(QStringLiteral("a doubt spread: the %1 failed (%2) after faults on register %3 only")
           .arg(what, comms_.LastResult().Describe())
           .arg(target));
}

void LineHistory::CheckWriteOnTheLine(uint8_t slave, int16_t start, const CCommsManager::ValueArray& values,
                                      size_t before, size_t after, bool ok, const QString& what,
                                      const ModelLine::Unit& framing) {
  const std::vector<ModelLine::Request>& requests = line_.Requests();
  const auto n = static_cast<int>(values.size());
  // Its own request: the values in the unit's byte order, as it holds them.
  const bool words16 = framing.words16;
  QByteArray own;
  own += static_cast<char>(slave);
  own += static_cast<char>(16);
  const int quantity = words16 ? 2 * n : n;
  for (const int word : {static_cast<int>(start), quantity}) {
    own += static_cast<char>((word >> 8) & 0xFF);
    own += static_cast<char>(word & 0xFF);
  }
  own += static_cast<char>(4 * n);
  for (const QVariant& v : values)
    for (int k = 3; k >= 0; --k)
      own += static_cast<char>((static_cast<uint32_t>(v.toLongLong()) >> (8 * (framing.lsbFirst ? 3 - k : k))) & 0xFF);
  own = InstrumentSim::WithCrc(own);
  bool executed = false;
  for (size_t i = before; i < after; ++i) {
    const ModelLine::Request& r = requests[i];
    if (r.function != 16) continue;
    if (r.bytes != own) {
      Fail(QStringLiteral("the %1 sent request #%2 %3, not its own %4")
               .arg(what)
               .arg(i)
               .arg(QString::fromLatin1(r.bytes.toHex(' ')), QString::fromLatin1(own.toHex(' '))));
      return;
    }
    executed = executed || r.executed;
  }
  if (ok || !executed) return;
  // Carried out, yet reported failed: only when every echo and read-back of it was lost or in doubt.
  for (size_t i = before; i < after; ++i) {
    const ModelLine::Request& r = requests[i];
    if (!line_.HeardClean(i) || InDoubt(i, before)) continue;
    const bool echo = r.function == 16 && r.executed;
    // A read-back answered in the other register size (the write turned the unit) cannot be read.
    bool readBack = Covers(r, slave, start, static_cast<int16_t>(n)) && r.words16 == framing.words16;
    for (int k = 0; k < n && readBack; ++k)
      readBack = r.values[static_cast<size_t>(start + k - r.first)] == static_cast<int32_t>(values[k].toLongLong());
    if (echo || readBack) {
      Fail(QStringLiteral(
               "the unit carried out the %1, and %2 #%3 came back clean, but the write was reported failed (%4)")
               .arg(what, echo ? QStringLiteral("the echo of request")
                               : QStringLiteral("the values written in the reply to request"))
               .arg(i)
               .arg(comms_.LastResult().Describe()));
      return;
    }
  }
}

// A reply is in doubt where the rule may take it for another transaction's:
// one of its shape was asked before it, by a write however long ago (a write
// is owed until its echo comes), by a read in the 20 s before (but for the
// attempts just before it, its own). `before`: the first request of the
// operation it is of.
bool LineHistory::InDoubt(size_t request, size_t before) const {
  const std::vector<ModelLine::Request>& requests = line_.Requests();
  const ModelLine::Request& r = requests[request];
  size_t own = request;
  while (own > before && requests[own - 1].bytes == r.bytes) --own;
  for (size_t j = 0; j < own; ++j) {
    const ModelLine::Request& o = requests[j];
    if (o.unit != r.unit || o.function != r.function || o.bytes.size() < 8 || r.bytes.size() < 8) continue;
    // Across a turn of the unit's register size a reply of twice or half the quantity has the same length.
    const auto quantity = [](const ModelLine::Request& q) {
      return (static_cast<uint8_t>(q.bytes[4]) << 8) | static_cast<uint8_t>(q.bytes[5]);
    };
    const bool alike = o.bytes.mid(4, 2) == r.bytes.mid(4, 2) ||
                       (plan_.version == 5 && (quantity(o) == 2 * quantity(r) || 2 * quantity(o) == quantity(r)));
    if (r.function == 16 ? j < before && o.bytes.left(6) == r.bytes.left(6)
                         : alike && o.sentUs + 1000LL * OwedReplies::kOwedMs > r.sentUs)
      return true;
  }
  return false;
}

bool LineHistory::Covers(const ModelLine::Request& r, uint8_t slave, int16_t start, int16_t n) {
  return r.function == 3 && r.unit == slave && r.exception == 0 && r.first <= start &&
         start + n <= r.first + static_cast<int>(r.values.size());
}

void LineHistory::CheckAnswered(uint8_t slave, int16_t start, int16_t n, size_t before, size_t after, bool ok,
                                const QString& what) {
  if (ok || !failure_.empty() || plan_.version < 2) return;
  // A refusal says the unit lacks a register of the read: never of one it has.
  const CCommsManager::Result& result = comms_.LastResult();
  if (result.outcome == CCommsManager::Outcome::Exception && result.exceptionCode == 2 && !line_.Lacks(slave, start, n)) {
    Fail(QStringLiteral("the %1 was reported refused, but the unit has its registers").arg(what));
    return;
  }
  const bool inParts = std::ranges::any_of(
      readsNoted_, [&](const NotedRead& r) { return r.unit == slave && (r.start != start || r.n != n); });
  if (inParts) return;
  const auto transaction = [this](size_t i) {
    const auto found = transactionOf_.find(i);
    return found == transactionOf_.end() ? 0U : found->second;
  };
  uint32_t last = 0;
  for (size_t i = before; i < after; ++i) last = std::max(last, transaction(i));
  for (size_t i = before; i < after; ++i)
    if (last != 0 && transaction(i) == last && Covers(line_.Requests()[i], slave, start, n) && line_.HeardClean(i) &&
        !InDoubt(i, before) && line_.Requests()[i].words16 == line_.UnitNow(slave).words16) {
      Fail(QStringLiteral("the %1 failed (%2), but the reply to its request #%3 came back clean")
               .arg(what, comms_.LastResult().Describe())
               .arg(i));
      return;
    }
}

void LineHistory::CheckValues(uint8_t slave, int16_t start, const std::vector<int32_t>& values, size_t before,
                              size_t after, const QString& what) {
  ++values_;
  for (size_t i = 0; i < values.size(); ++i) {
    const int reg = start + static_cast<int>(i);
    if (line_.Carried(before, after, slave, reg, values[i])) continue;
    const int origin = line_.Origin(values[i]);
    if (origin < 0) {
      Fail(QStringLiteral("the %1 took for register %2 the value %3, which no reply to its requests #%4-#%5 carried for it%6")
               .arg(what)
               .arg(reg)
               .arg(values[i])
               .arg(before)
               .arg(static_cast<qint64>(after) - 1)
               .arg(line_.Holds(slave, reg) ? QStringLiteral(" (the register was written)") : QString()));
      return;
    }
    const ModelLine::Request& source = line_.Requests()[static_cast<size_t>(origin)];
    Fail(QStringLiteral("the %1 took for register %2 the reply to request #%3 (%4: register %5 of unit %6), sent %7 ms before it")
             .arg(what)
             .arg(reg)
             .arg(origin)
             .arg(QString::fromLatin1(source.bytes.toHex(' ')))
             .arg(source.first + static_cast<int>(std::ranges::find(source.values, values[i]) - source.values.begin()))
             .arg(source.unit)
             .arg((line_.NowUs() - source.sentUs) / 1000));
    return;
  }
}

// The dump's own lines, a register at a time as the dump reads them.
void LineHistory::DumpRun(int16_t first, int count) {
  CTextManager dump;
  dump.Init();
  const CCommsManager::PatientReads patient(comms_);  // as the dump window's dump
  for (int16_t r = first; r < first + count && r < CDatabase::kRegisterCount && failure_.empty(); ++r) {
    const size_t before = line_.Requests().size();
    opStrikes_ = line_.Strikes();
    opStruck_ = struck_.size();
    readsNoted_.clear();
    dump.AddRawRegisterLineToRegDump(r);
    const size_t after = line_.Requests().size();
    if (gDatabase().IsSupportedRegister(r)) {
      const auto n = static_cast<int16_t>(CDatabase::RegistersPerValue(gDatabase().GetCommsType(r)));
      NoteStruck(before);
      readBefore_ = before;
      CheckNoDoubtSpread(comms_.LastResult().Ok(), 1, r, n, QStringLiteral("dump's read of register %1").arg(r));
    }
    if (after == before) {
      // A register the type lacks, one answered from the pool, or one the
      // read before asked beside its own: then from that read's reply.
      const CCommsManager::Result& result = comms_.LastResult();
      const bool pooled = std::ranges::find(pooled_, r) != pooled_.end();
      if (gDatabase().IsSupportedRegister(r) && !pooled && result.Ok() && !result.values.empty())
        CheckValues(1, r, result.values, lastOnLine_.first, lastOnLine_.second,
                    QStringLiteral("dump's read of register %1").arg(r));
      continue;
    }
    lastOnLine_ = {before, after};
    ++transactions_;
    const CCommsManager::Result& result = comms_.LastResult();
    const QString what = QStringLiteral("dump's read of register %1").arg(r);
    const auto n = static_cast<int16_t>(CDatabase::RegistersPerValue(gDatabase().GetCommsType(r)));
    CheckClean(after - before, result.Ok(), 1, r, n, what);
    CheckAnswered(1, r, n, before, after, result.Ok(), what);
    if (result.Ok() && failure_.empty()) CheckValues(1, r, result.values, before, after, what);
  }
  if (failure_.empty()) patient.FreeLoneLength();
}

// The register pool's refresh, as the timers run it: a few runs of
// registers joined, refreshed in a background pass, every pooled value checked.
void LineHistory::PoolRefresh() {
  const std::vector<bool>& map = MapOf(plan_.unitType).registers;
  const int silent = plan_.version == 4 ? plan_.faults.onlyRegister : -1;
  if (pooled_.empty() || Draw(rng_, 0, 2) == 0) {
    for (const int16_t r : pooled_) comms_.RemoveRegisterFromPool(r);
    pooled_.clear();
    for (qint64 runs = Draw(rng_, 1, 3); runs > 0; --runs) {
      const auto first = static_cast<int16_t>(Draw(rng_, 0, CDatabase::kRegisterCount - 1));
      const auto length = static_cast<int16_t>(Draw(rng_, 1, 70));
      for (int16_t r = first; r < first + length && r < CDatabase::kRegisterCount; ++r)
        if (map[static_cast<size_t>(r)] && r != silent && Draw(rng_, 0, 3) > 0 && comms_.AddRegisterToPool(r))
          pooled_.push_back(r);
    }
    // A register that never answers is never pooled (its read would end every
    // refresh); its neighbours are, read in runs of their own.
    if (silent >= 0) {
      const int from = std::max(0, silent - static_cast<int>(Draw(rng_, 1, 8)));
      const int to = std::min(CDatabase::kRegisterCount - 1, silent + static_cast<int>(Draw(rng_, 1, 8)));
      for (int r = from; r <= to; ++r)
        if (r != silent && map[static_cast<size_t>(r)] && std::ranges::find(pooled_, r) == pooled_.end() &&
            comms_.AddRegisterToPool(static_cast<int16_t>(r)))
          pooled_.push_back(static_cast<int16_t>(r));
    }
    // Registers alone between gaps among them: the fault's register, and another.
    if (plan_.faults.onlyRegister >= 0) {
      for (int r = 1; r + 1 < CDatabase::kRegisterCount; ++r) {
        const bool pick =
            (r == plan_.faults.onlyRegister && r != silent) || (r != silent && LoneByMap(r) && Draw(rng_, 0, 3) == 0);
        if (pick && std::ranges::find(pooled_, r) == pooled_.end() && comms_.AddRegisterToPool(static_cast<int16_t>(r)))
          pooled_.push_back(static_cast<int16_t>(r));
      }
    }
  }
  const size_t before = line_.Requests().size();
  opStrikes_ = line_.Strikes();
  opStruck_ = struck_.size();
  bool ok = false;
  {
    const CCommsManager::Background pass(comms_);
    ok = comms_.ReadRegisterPool();
  }
  NoteStruck(before);
  // A register the refresh reads in one request with the faults' register
  // (a run of registers the unit has) is asked with it.
  const std::vector<bool>& typeMap = MapOf(plan_.unitType).registers;
  const auto withTarget = [&](int r) {
    const int target = plan_.faults.onlyRegister;
    if (target < 0 || std::abs(r - target) >= CCommsManager::kMaxValuesPerRequest) return false;
    for (int k = std::min(r, target); k <= std::max(r, target); ++k)
      if (!typeMap[static_cast<size_t>(k)] && !RegistersAnswered(MapOf(plan_.unitType))[static_cast<size_t>(k)]) return false;
    return true;
  };
  readBefore_ = before;
  // A refresh that ended unanswered fails every register it holds, read or not.
  const QString ended = ok ? QStringLiteral(" (gone past)")
                           : QStringLiteral(" (the refresh ended: %1)").arg(comms_.LastResult().Describe());
  for (const int16_t r : pooled_)
    if (silent >= 0 || !withTarget(r))
      CheckNoDoubtSpread(ok && !comms_.PooledValue(r).isNull(), 1, r, 1,
                         QStringLiteral("register pool's refresh of %1%2").arg(r).arg(ended));
  const size_t after = line_.Requests().size();
  // Its first read may take values the read before it asked beside its own.
  const size_t from = std::min(before, lastOnLine_.first);
  if (after != before) lastOnLine_ = {before, after};
  ++transactions_;
  if (plan_.clean && !ok && comms_.LastResult().outcome != CCommsManager::Outcome::Exception)
    Fail(QStringLiteral("on a clean line the register pool's refresh failed (%1)").arg(comms_.LastResult().Describe()));
  if (!ok || !failure_.empty()) return;
  for (const int16_t r : pooled_) {
    const QVariant value = comms_.PooledValue(r);
    if (value.isNull()) continue;  // gone past: refused, or left unasked for doubt
    CheckValues(1, r, {static_cast<int32_t>(value.toLongLong())}, from, after,
                QStringLiteral("register pool's refresh"));
    if (!failure_.empty()) return;
  }
}

// Background passes, one a second, over every unit.
void LineHistory::Passes(int count) {
  for (int p = 0; p < count && failure_.empty(); ++p) {
    opStrikes_ = line_.Strikes();
    opStruck_ = struck_.size();
    {
      const CCommsManager::Background pass(comms_);
      // Under faults on one register: that register, or another alone between gaps, in the pass.
      if (plan_.faults.onlyRegister >= 0 && plan_.version != 4 && Draw(rng_, 0, 1) == 0) {
        int16_t lone = static_cast<int16_t>(plan_.faults.onlyRegister);
        for (int r = static_cast<int>(Draw(rng_, 1, CDatabase::kRegisterCount - 2)); r + 1 < CDatabase::kRegisterCount; ++r)
          if (LoneByMap(r) && Draw(rng_, 0, 1) == 0) {
            lone = static_cast<int16_t>(r);
            break;
          }
        Read(1, lone, 1, true);
      }
      for (const ModelLine::Unit& u : plan_.units)
        for (qint64 k = Draw(rng_, 1, 3); k > 0 && failure_.empty(); --k) {
          if (plan_.version == 1) {
            Read(u.address, static_cast<int16_t>(Draw(rng_, 0, 500)), static_cast<int16_t>(Draw(rng_, 1, 4)), true);
          } else {
            const auto n = static_cast<int16_t>(Draw(rng_, 1, 4));
            Read(u.address, plan_.version == 4 ? NearStart(n) : DrawStart(n), n, true);
          }
        }
      // A register that never answers: last, so that the pass has had its unit's replies.
      if (plan_.version == 4 && failure_.empty() && Draw(rng_, 0, 1) == 0)
        Read(1, static_cast<int16_t>(plan_.faults.onlyRegister), 1, true);
    }
    const qint64 now = clock_.PeekMs();
    clock_.Advance(1000 - now % 1000);
  }
}

void LineHistory::Operation(qint64 op) {
  const int target = plan_.faults.onlyRegister;
  const auto reads = [this](qint64 count, int16_t most) {
    for (qint64 k = count; k > 0 && failure_.empty(); --k) {
      const auto n = static_cast<int16_t>(Draw(rng_, 1, most));
      Read(1, DrawStart(n), n);
    }
  };
  switch (plan_.version) {
    case 4:
    case 6:
      // Dumps over the faults' register and its neighbours, reads about it, refreshes, passes.
      if (op < 30)
        DumpRun(static_cast<int16_t>(std::max(0, target - static_cast<int>(Draw(rng_, 1, 12)))),
                static_cast<int>(Draw(rng_, 6, 30)));
      else if (op < 50)
        ReadsNear(static_cast<int>(Draw(rng_, 1, 4)));
      else if (op < 60)
        for (qint64 k = Draw(rng_, 1, 3); k > 0 && failure_.empty(); --k) {
          const int16_t n = DrawCount();
          Read(1, DrawStart(n), n);
        }
      else if (op < 75)
        PoolRefresh();
      else
        Passes(static_cast<int>(Draw(rng_, 2, 5)));
      break;
    case 5:
      // Reads of one to four registers, so that a reply held across a turn meets a read of its length.
      if (op < 35) {
        TurnUnit();
      } else if (op < 75) {
        reads(Draw(rng_, 2, 6), 4);
      } else if (op < 85) {
        const auto n = static_cast<int16_t>(Draw(rng_, 1, 3));
        const auto start = static_cast<int16_t>(Draw(rng_, 100, 500 - n));
        CCommsManager::ValueArray values;
        for (int i = 0; i < n; ++i) values.push_back(line_.FreshValue());
        if (Write(1, start, values) && Draw(rng_, 0, 1) == 1) Read(1, start, n);
      } else if (op < 95) {
        Passes(static_cast<int>(Draw(rng_, 1, 3)));
      } else {
        PoolRefresh();
      }
      break;
    default:
      if (op < 60) {
        WriteSpot();
      } else if (op < 75) {
        const auto [start, n] = spots_[static_cast<size_t>(Draw(rng_, 0, static_cast<qint64>(spots_.size()) - 1))];
        Read(1, start, n);
      } else if (op < 85) {
        reads(Draw(rng_, 1, 3), 8);
      } else {
        Passes(static_cast<int>(Draw(rng_, 1, 3)));
      }
      // An echo held past the 20 s a read's reply is owed meets a later write of its registers.
      if (Draw(rng_, 0, 3) == 0) clock_.Advance(Draw(rng_, 15000, 26000));
      break;
  }
}

// A start from a few registers before the faults' register to a few after,
// the read of registers the unit has (a refusal while its reply is owed may
// be its: a doubt of another kind).
int16_t LineHistory::NearStart(int16_t n) {
  const int target = plan_.faults.onlyRegister;
  for (int tries = 0; tries < 8; ++tries) {
    const int start = std::clamp(target + static_cast<int>(Draw(rng_, -n - 3, 4)), 0, CDatabase::kRegisterCount - n);
    if (!line_.Lacks(1, start, n)) return static_cast<int16_t>(start);
  }
  return DrawStart(n);
}

void LineHistory::ReadsNear(int count) {
  for (int k = 0; k < count && failure_.empty(); ++k) {
    const auto n = static_cast<int16_t>(Draw(rng_, 1, 8));
    Read(1, NearStart(n), n);
  }
}

// Reads of one to four registers, the unit's size or byte order turned as
// the register editor or a load does (a write of 48 or 47, then the
// byte-order read), then reads again: the byte-order read's neighbours
// first, or a dump's lines from 47, or others.
void LineHistory::TurnUnit() {
  const auto reads = [this](qint64 count) {
    for (qint64 k = count; k > 0 && failure_.empty(); --k) {
      const auto n = static_cast<int16_t>(Draw(rng_, 1, 4));
      Read(1, DrawStart(n), n);
    }
  };
  const bool order = Draw(rng_, 0, 2) == 0;
  const bool fromEditor = !order && Draw(editorTurns_, 0, 2) == 0;
  // Half the turns of the size are met by a reply held across them: a read
  // whose first reply comes 3 to 9 s late, and after the turn, as it is
  // about to come, a read of as many registers whose first request is lost.
  const bool crossing = !order && Draw(rng_, 0, 1) == 0;
  const auto n = static_cast<int16_t>(Draw(rng_, 1, 4));
  const size_t held = line_.Requests().size();
  const qint64 holdUs = Draw(rng_, 3000000, 9000000);
  // Registers the unit has: a held refusal says nothing of a size.
  const auto answeredStart = [this, n] {
    for (int tries = 0; tries < 20; ++tries) {
      const auto start = static_cast<int16_t>(Draw(rng_, 0, CDatabase::kRegisterCount - n));
      if (!line_.Lacks(1, start, n)) return start;
    }
    return DrawStart(n);
  };
  if (crossing) {
    line_.Script({Fault::Hold, holdUs});
    Read(1, answeredStart(), n);
  }
  if (fromEditor) {
    EditorTurnsSize(holdUs);
    return;
  }
  reads(Draw(rng_, 0, 2));
  if (!failure_.empty()) return;
  const ModelLine::Unit& unit = line_.UnitNow(1);
  const int32_t value = order ? (unit.lsbFirst ? 0 : -1) : (unit.words16 ? -1 : 0);
  Write(1, static_cast<int16_t>(order ? 47 : 48), {QVariant(value)});
  if (!failure_.empty()) return;
  if (!FindByteOrder()) {
    ended_ = true;
    return;
  }
  if (crossing && held < line_.Requests().size()) {
    const qint64 dueUs = line_.Requests()[held].sentUs + holdUs - Draw(rng_, 100000, 700000);
    if (dueUs > line_.NowUs()) clock_.Advance((dueUs - line_.NowUs()) / 1000);
    line_.Script({Fault::DropRequest});
    Read(1, answeredStart(), n);
  }
  const qint64 next = Draw(rng_, 0, 2);
  if (next == 0)
    Read(1, 48, 2);
  else if (next == 1)
    DumpRun(47, static_cast<int>(Draw(rng_, 3, 8)));
  reads(Draw(rng_, 1, 4));
}

void LineHistory::EditorTurnsSize(qint64 holdUs) {
  // The main window's poll, one attempt a pass: its reply held, or its request lost.
  auto poll = static_cast<int16_t>(256);
  while (line_.Lacks(1, poll, 2) && poll > 0) --poll;
  line_.Script(Draw(rng_, 0, 1) == 0 ? ModelLine::Scripted{Fault::Hold, holdUs} : ModelLine::Scripted{Fault::DropRequest});
  {
    const CCommsManager::Background pass(comms_);
    Read(1, poll, 2, true);
  }
  if (!failure_.empty()) return;
  clock_.Advance(Draw(rng_, 0, 1500));
  const ModelLine::Unit& unit = line_.UnitNow(1);
  Write(1, 48, {QVariant(unit.words16 ? -1 : 0)});
  if (!failure_.empty()) return;
  const bool answering = AnsweredLately();
  bool asked = false;
  const bool found = FindByteOrder(&asked);
  if (!asked && answering && failure_.empty())
    Fail(QStringLiteral("the byte-order read after the register editor's write of 48 was not asked"));
  if (!found) {
    ended_ = true;
    return;
  }
  // The write's read-back, then reads the user asks for.
  EditorRead(48);
  for (qint64 k = Draw(rng_, 1, 3); k > 0 && failure_.empty(); --k) EditorRead(DrawStart(1));
}

bool LineHistory::EditorRead(int16_t reg) {
  clock_.Advance(500);  // the editor's pause before a request
  const size_t before = line_.Requests().size();
  const bool answering = AnsweredLately();
  silentLately_ = false;
  bool ok = false;
  {
    const CCommsManager::WaitingReads waits(comms_);
    ok = Read(1, reg, 1);
  }
  // A register singled out as not answering is left alone while its last read's replies are owed.
  if (!ok && failure_.empty() && line_.Requests().size() == before && !silentLately_ && answering)
    Fail(QStringLiteral("the register editor's read of %1 failed unasked while the unit answered").arg(reg));
  return ok;
}

// The unit gave values well within the owed replies' time: a read with no
// free shape waits for one.
bool LineHistory::AnsweredLately() const {
  return valuesUs_ >= 0 && line_.NowUs() - valuesUs_ < 1000LL * (OwedReplies::kOwedMs - 500);
}

bool LineHistory::FindByteOrder(bool* firstAsked) {
  // Asked again for as long as replies it cannot be told from may be owed.
  for (int tries = 0; tries < 15 && failure_.empty(); ++tries) {
    ++transactions_;
    const size_t before = line_.Requests().size();
    const bool found = comms_.EstablishDeviceByteOrderAndRegSize();
    if (tries == 0 && firstAsked) *firstAsked = line_.Requests().size() != before;
    if (found) valuesUs_ = line_.NowUs();
    // The next read may take what it asked beside register 47.
    if (line_.Requests().size() != before) lastOnLine_ = {before, line_.Requests().size()};
    // It widens only over registers the type has, which the unit has: a
    // refusal says it asked for others (words the unit counts as registers).
    for (size_t i = before; i < line_.Requests().size() && failure_.empty(); ++i) {
      const ModelLine::Request& r = line_.Requests()[i];
      if (r.exception == 2)
        Fail(QStringLiteral("the byte-order read's request #%1 %2 asked for registers %3 to %4 of a unit of %5, "
                            "which it lacks")
                 .arg(i)
                 .arg(QString::fromLatin1(r.bytes.toHex(' ')))
                 .arg(r.first)
                 .arg(r.first + r.count - 1)
                 .arg(r.words16 ? "16-bit words" : "32-bit registers"));
    }
    if (!found) {
      clock_.Advance(Draw(rng_, 1000, 3000));
      continue;
    }
    const ModelLine::Unit& unit = line_.UnitNow(1);
    const auto text = [](bool words16, bool lsbFirst) {
      return QStringLiteral("%1, %2 byte first")
          .arg(words16 ? "16-bit words" : "32-bit registers", lsbFirst ? "least significant" : "most significant");
    };
    if (comms_.GetDeviceRegSize() != (unit.words16 ? 0 : 1) || comms_.GetDeviceByteOrder() != (unit.lsbFirst ? 1 : 0))
      Fail(QStringLiteral("the byte-order read found %1, but the unit has %2")
               .arg(text(comms_.GetDeviceRegSize() == 0, comms_.GetDeviceByteOrder() == 1),
                    text(unit.words16, unit.lsbFirst)));
    return true;
  }
  return false;
}

// A third of the time an echo held 15 to 28 s meets the next write of its
// registers: its first request lost, it listens as the echo comes.
void LineHistory::WriteSpot() {
  const auto [start, n] = spots_[static_cast<size_t>(Draw(rng_, 0, static_cast<qint64>(spots_.size()) - 1))];
  const auto fresh = [this, n] {
    CCommsManager::ValueArray values;
    for (int i = 0; i < n; ++i) values.push_back(line_.FreshValue());
    return values;
  };
  if (Draw(rng_, 0, 2) == 0) {
    const size_t held = line_.Requests().size();
    const qint64 lateUs = Draw(rng_, 15000000, 28000000);
    line_.Script({Fault::Hold, lateUs});
    Write(1, start, fresh());
    if (!failure_.empty() || held >= line_.Requests().size()) return;
    const qint64 dueUs = line_.Requests()[held].sentUs + lateUs - Draw(rng_, 100000, 700000);
    if (dueUs > line_.NowUs()) clock_.Advance((dueUs - line_.NowUs()) / 1000);
    line_.Script({Fault::DropRequest});
  }
  if (Write(1, start, fresh()) && Draw(rng_, 0, 2) == 0) Read(1, start, n);
}

void LineHistory::ScanTouches() {
  const int target = plan_.faults.onlyRegister;
  const std::vector<ModelLine::Request>& sent = line_.Requests();
  for (; touchesScanned_ < sent.size(); ++touchesScanned_) {
    const ModelLine::Request& r = sent[touchesScanned_];
    if (target < r.first || target >= r.first + std::max(r.count, 1)) continue;
    if (firstTouch_ == SIZE_MAX) firstTouch_ = touchesScanned_;
    if (r.function == 3 && r.count == 1) aloneUs_ = r.sentUs;
  }
}

void LineHistory::CheckSilenceSpread(uint8_t slave, int16_t start, int16_t n, const QString& what) {
  const int target = plan_.faults.onlyRegister;
  if (start <= target && target < start + n) return;  // its own
  if (line_.Lacks(slave, start, n)) return;  // refused by the unit
  ScanTouches();
  // The read whose request first met it could not know.
  if (firstTouch_ != SIZE_MAX && firstTouch_ >= readBefore_) return;
  // A silent register alone between gaps holds the one-register length,
  // which the other registers alone between gaps share, while its replies are owed.
  const bool aloneLately = aloneUs_ >= 0 && line_.NowUs() - aloneUs_ < 1000 * (OwedReplies::kOwedMs + 10000);
  if (n == 1 && LoneOnUnit(slave, start) && LoneOnUnit(slave, target) && aloneLately) return;
  NoteSpread(QStringLiteral("a register that never answers cost another: the %1 failed (%2); no request for register %3 "
                      "is ever answered")
           .arg(what, comms_.LastResult().Describe())
           .arg(target));
}

bool LineHistory::Unconnectable() const {
  const ModelLine::Unit& unit = plan_.units.front();
  const qint64 gatewayUs = plan_.gateway.on ? 2 * plan_.gateway.maxUs : 0;
  // The first reply may begin once the request has crossed the line and the
  // unit's 3.5 characters of silence have passed, and then as late as it is slow.
  const qint64 requestUs = ModelLine::kCharacterUs * 23 / 2;
  return unit.slowFromUs == 0 && unit.slowUs + unit.slowJitterUs + gatewayUs + requestUs >=
                                     1000 * CCommsManager::kAttempts * OwedReplies::kReplyWaitMs;
}

std::string LineHistory::Report(const QString& what) const {
  std::string text = plan_.text + "\n" + what.toStdString() + "\nthe line's last events:\n";
  const size_t from = trace_.size() > 80 ? trace_.size() - 80 : 0;
  for (size_t i = from; i < trace_.size(); ++i) text += "  " + trace_[i] + "\n";
  return text;
}

std::string LineHistory::Fail(const QString& what) {
  failure_ = Report(what);
  return failure_;
}

void LineHistory::NoteSpread(const QString& what) {
  if (spread_.empty()) spread_ = Report(what);
}
