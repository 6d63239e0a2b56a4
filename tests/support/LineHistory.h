#pragma once
// One line history: the program's own transactions (dump runs, register
// editor reads and writes, reads of 1 to the most registers a request may
// ask, register pool refreshes, once-a-second background passes over one or
// three units) against model units on a model line (ModelLine), the plan of
// units, line and faults drawn from a seed. Every value taken and every
// write reported done is checked against the model:
//  (a) every value taken comes from a reply to one of its own transaction's
//      attempts (the register's own value in that reply);
//  (b) a write reported done reached the unit: it holds those values;
//  (c) on a clean line every transaction is answered at its first attempt;
//  (d) what goes on the line: every frame the program sends is a whole,
//      well-formed request, every attempt of a transaction sends the same
//      bytes (a write's, its own request), a write the unit carried out is
//      reported done unless every echo and read-back of it was lost or in
//      doubt, and a read one of whose replies came clean and in no doubt
//      is answered.
// Plans are drawn in kinds, each from a generator of its own, so that a
// seed of one kind draws the same history whatever is added to another:
//  1  the first model's (units without register maps that never keep a
//     write, faults to a CRC's last byte), kept so that the seeds of its
//     regression table draw the histories they once did;
//  2  every unit type's register map and the faults of real lines;
//  3  faults on the requests for one register only (DrawOneRegisterFaultPlan);
//  4  a register that never answers: every request for it lost or answered
//     from another address, for the whole history. Every read of another
//     register is answered, within the operation, but for one alone
//     between gaps while that register is asked in the single shape, and a
//     pass's one attempt that first met it;
//  5  the unit's register size or byte order written (registers 48, 47) and
//     the byte-order read run while replies are held, late or lost: no
//     value of another request is taken, and each is decoded in the order
//     and size the unit sent it in;
//  6  refusals (exceptions 04 and 06) and losses of the requests for one
//     register, those of reads widened over it among them, checked as plan 3;
//  7  writes of a few registers whose requests and echoes are lost or held
//     (past 20 s too), with read-backs between their attempts.
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/CCommsManager.h"
#include "support/FakeClock.h"
#include "support/ModelLine.h"

struct LinePlan {
  int version = 2;
  uint64_t seed = 0;
  int32_t unitType = 5;
  std::vector<ModelLine::Unit> units;
  ModelLine::Gateway gateway;
  ModelLine::Faults faults;
  bool clean = false;  // nothing goes wrong: every transaction answered at once
  bool holds = false;  // a unit may answer out of order
  bool slow = false;   // a unit slower than the reply wait, from the start or for a while
  std::string text;
};

// Any kind (1 to 7) of plan.
LinePlan DrawLinePlan(uint64_t seed, int version = 2);
// A plan whose faults strike only the requests that ask for one register
// (one alone between registers the type lacks, or one with neighbours): no
// read after the operation the first fault fell in may fail for it, but
// those of that register and, for a register alone between gaps, of the
// others alone between gaps, which share its only shape.
LinePlan DrawOneRegisterFaultPlan(uint64_t seed);

struct LineTally {
  int histories = 0;
  int transactions = 0;
  int values = 0;
  int writes = 0;
  int failed = 0;
  int spread = 0;         // histories that lost a read of another register to one register's faults
  int unconnectable = 0;  // a unit slower than three reply waits from the start
};

class LineHistory {
 public:
  explicit LineHistory(const LinePlan& plan);
  ~LineHistory();
  LineHistory(const LineHistory&) = delete;
  LineHistory& operator=(const LineHistory&) = delete;

  // The whole drawn history: empty when every check held; otherwise what went wrong and the trace.
  std::string Run(LineTally& tally);
  // Plans 3, 4 and 6: the first read of another register lost to the faults
  // of the plan's one register, and the trace; empty if none. It is no
  // failure of the history, which runs on under every other check: a few
  // such reads are the floor the 20 s horizon sets, and the caller bounds
  // their share.
  const std::string& Spread() const { return spread_; }

  // For directed histories: connects to unit 1 (false: failed, see Failure()).
  bool Connect();
  ModelLine& Line() { return line_; }
  FakeClock& Clock() { return clock_; }
  // A checked read or write; the result the program gave.
  bool Read(uint8_t slave, int16_t start, int16_t n, bool background = false);
  bool Write(uint8_t slave, int16_t start, const CCommsManager::ValueArray& values);
  const std::string& Failure() const { return failure_; }

 private:
  void DumpRun(int16_t first, int count);
  void PoolRefresh();
  void Passes(int count);
  // An operation of plans 4 to 7.
  void Operation(qint64 op);
  // Reads of a few registers about the faults' register, some taking it in.
  void ReadsNear(int count);
  int16_t NearStart(int16_t n);
  // Plan 5: the register size or byte order written, then the byte-order read.
  void TurnUnit();
  // The byte-order read, asked again while it goes unanswered; false: never answered.
  bool FindByteOrder(bool* firstAsked = nullptr);
  bool AnsweredLately() const;
  // Plan 5: the register editor writes the register size while the main
  // window's poll owes its reply (held, or its request lost): the byte-order
  // read goes out, and no read of the editor's after it fails unasked while
  // the unit answers.
  void EditorTurnsSize(qint64 holdUs);
  // The editor's read of one register (it waits for a free shape): a failure
  // with nothing sent, while the unit gave values within the owed replies'
  // time, fails the history.
  bool EditorRead(int16_t reg);
  // Plan 7: a write of one of the spots, then perhaps its read.
  void WriteSpot();
  int16_t DrawStart(int16_t n);
  int16_t DrawCount();
  // (a) for `values` taken for registers from `start` of `slave` by requests [before, after).
  void CheckValues(uint8_t slave, int16_t start, const std::vector<int32_t>& values, size_t before, size_t after,
                   const QString& what);
  void CheckClean(size_t requests, bool ok, uint8_t slave, int16_t start, int16_t n, const QString& what);
  // With faults on one register only: a read of others that failed after an
  // earlier operation met a fault, but for one that shares that register's
  // only shape, one of registers a struck request asked (lately), one whose
  // every length struck requests hold, or one of a register the unit lacks.
  // A request is struck when the fault met it or its frames kept its reply
  // from coming clean.
  void CheckNoDoubtSpread(bool ok, uint8_t slave, int16_t start, int16_t n, const QString& what);
  // Plan 4: a read of other registers that failed, also while the unit is
  // counted not answering, but for the read whose request first met the
  // silent register and, where that register is itself alone between gaps,
  // the other registers alone between gaps while its replies are owed.
  void CheckSilenceSpread(uint8_t slave, int16_t start, int16_t n, const QString& what);
  // The first request that asked for the faults' register, and the last that asked for it alone.
  void ScanTouches();
  bool LoneByMap(int reg) const;
  bool LoneOnUnit(uint8_t slave, int reg) const;
  bool WidenedOnlyOver(int start, int n, int target) const;
  // (d) for a write of `values` from `start` of `slave` by requests [before, after),
  // framed as for `framing` (the unit as the write began).
  void CheckWriteOnTheLine(uint8_t slave, int16_t start, const CCommsManager::ValueArray& values, size_t before,
                           size_t after, bool ok, const QString& what, const ModelLine::Unit& framing);
  // (d) a read that failed though a reply to one of its last transaction's
  // requests [before, after) came clean, in no doubt, with the values of
  // every register asked; not for a read asked in parts (it takes from each
  // reply only its part's, and a part may go unasked).
  void CheckAnswered(uint8_t slave, int16_t start, int16_t n, size_t before, size_t after, bool ok,
                     const QString& what);
  bool InDoubt(size_t request, size_t before) const;
  static bool Covers(const ModelLine::Request& request, uint8_t slave, int16_t start, int16_t n);
  // (d) the frames sent so far, and each attempt's against its transaction's first.
  void CheckLine();
  // What the trace says of the attempts sent and of the reads asked in parts.
  void NoteTrace(const QString& traceLine);
  bool Unconnectable() const;
  std::string Fail(const QString& what);
  void NoteSpread(const QString& what);
  std::string Report(const QString& what) const;

  const LinePlan plan_;
  FakeClock clock_;
  ModelLine line_;
  CCommsManager& comms_;
  std::mt19937_64 rng_;
  std::vector<std::string> trace_;
  std::vector<int16_t> pooled_;
  std::map<uint32_t, QString> attempts_;  // each transaction's request, as its first attempt sent it
  std::map<size_t, uint32_t> transactionOf_;  // the model's request and the transaction it is an attempt of
  struct NotedRead {
    int unit;
    int start;
    int n;
  };
  std::vector<NotedRead> readsNoted_;  // the reads the trace named since the operation began
  std::vector<QString> misdeeds_;
  std::string failure_;
  std::string spread_;
  // The requests of the last operation that sent any: a read that sends
  // none may take values that operation's last read asked beside its own.
  std::pair<size_t, size_t> lastOnLine_{0, 0};
  // The faults the line had met as the operation under way began.
  int opStrikes_ = 0;
  size_t opStruck_ = 0;  // struck_'s size when the operation began
  // The registers of reads a fault struck, with when: their doubt is theirs
  // together while its replies may still come.
  struct Struck {
    int16_t first = 0;
    int16_t n = 0;
    qint64 us = 0;
  };
  std::vector<Struck> struck_;
  void NoteStruck(size_t fromRequest);
  bool SharedTheFault(int16_t start, int16_t n) const;
  bool StruckLately(const Struck& s) const;
  bool EveryLengthStruck(uint8_t slave, int16_t start, int16_t n) const;
  // Plan 6: the same, but for the faults' register asked alone by choice.
  bool EveryLengthStruckNotByChoice(uint8_t slave, int16_t start, int16_t n) const;
  // Whether requests of `by` asked lately hold each length the read may be
  // asked in (`notAloneTarget`: but the faults' register asked alone).
  bool EveryLengthHeld(const std::vector<Struck>& by, uint8_t slave, int16_t start, int16_t n,
                       bool notAloneTarget) const;
  // Plan 4: the first request of the read being checked; the first request
  // for the silent register, and when it was last asked alone.
  size_t readBefore_ = 0;
  size_t firstTouch_ = SIZE_MAX;
  size_t touchesScanned_ = 0;
  qint64 aloneUs_ = -1;
  // Plan 7: the runs of registers written, again and again.
  std::vector<std::pair<int16_t, int16_t>> spots_;
  // Plan 5: the byte-order read went unanswered: the program cannot know how to frame.
  bool ended_ = false;
  // Plan 5: whether a turn of the size is the editor's (drawn apart, so that
  // the other turns draw what they drew before), and when the program last
  // took values of the unit.
  std::mt19937_64 editorTurns_;
  qint64 valuesUs_ = -1;
  bool silentLately_ = false;  // the trace said a register has not answered lately
  int transactions_ = 0;
  int values_ = 0;
  int writes_ = 0;
};
