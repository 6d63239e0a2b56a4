#pragma once
// What the line still owes, and which request a whole frame heard on it
// answers. It keeps, per unit, the requests whose replies may still come and
// the unit's reply time measured on this line; it has no clock of its own:
// every call says when (milliseconds of the monotonic clock).
//
// A unit answers one request at a time, in order, so the frames heard from
// it count against what it owes, oldest first: the request in flight takes a
// frame once the frames heard account for every reply owed before it. While
// they do not yet, the line is listened to for as long as that unit takes to
// answer on it (its reply time: from the request, or from the end of its
// previous frame, to the first byte of its reply; a gateway's round trip and
// a slow unit's delay are in it), then the attempt ends with nothing taken.
// A line that owes nothing listens the reply wait, and takes the first frame
// that answers the request.
//
// Owed replies are of two kinds:
//  - in line: the unit, answering in order, sends them before the reply to
//    the request in flight: an attempt's that heard nothing (a slow unit, a
//    reply held up), and those still to come of the attempts of a retry;
//  - aside: replies whose turn has passed (the unit has answered later
//    requests, or was given its time after them). A unit in order has lost
//    them; a gateway's queue, or a unit that answers a retry first, may still
//    send them, between any later replies. The program's reads then ask for
//    another length (OwesAlike), so that their replies cannot be taken for
//    those; where one may still answer the request in flight, a frame is
//    taken only when no other frame follows it within the unit's reply time.
// A frame counted as owed that came within the unit's reply time of the
// request in flight may be this request's reply (an owed one held up while
// the unit answered on), or the owed one (and the unit slow since): a frame
// after it that comes later than that time after it cannot be told from it,
// and neither is taken.
// A frame whose contents cannot be an owed request's reply (function, byte
// count, echo) is not counted against it. Replies owed to the very request
// in flight (its earlier attempts) may answer it. A reply is owed until
// kOwedMs after its request.
#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <vector>

class OwedReplies {
 public:
  using Request = std::span<const uint8_t>;
  // Whether the frame heard could be the reply to that request.
  using Fits = std::function<bool(Request request)>;

  // An attempt's wait for the reply to its request on a line that owes nothing.
  static constexpr qint64 kReplyWaitMs = 1000;
  // How long after its request a reply may still come: later than a unit
  // answers, or a gateway holds a reply, on any line it is used on, so that a
  // late one is never taken for another request's. While one is owed, reads
  // of its length ask for more registers (a few bytes each).
  static constexpr qint64 kOwedMs = 20000;
  // The longest a unit is listened to for one frame, however slow it was found.
  static constexpr qint64 kLongestLookMs = 10000;
  // The look: the longest of the unit's last kSamples reply times, a quarter
  // more, and this margin for the program's own looks at the line.
  static constexpr size_t kSamples = 8;
  static constexpr qint64 kLookMarginMs = 50;

  enum class Verdict : uint8_t {
    Take,         // the reply to the request in flight
    Counted,      // an owed reply: drop it and listen on
    TakeIfAlone,  // the reply, unless another frame follows it before ListenUntil()
    Stray,        // no request explains it: the line is out of step
    Refused,      // it and the frame counted before it answer this request and an
                  // owed one in an order the line cannot tell: neither is taken
  };

  // A request goes on the line: the request in flight, until it is answered
  // (Take, TakeAlone) or its attempt ends (Unanswered). `retry`: another
  // attempt of the last request; only the replies owed to its own earlier
  // attempts may answer it (never one to an earlier read of the same
  // registers: its values are older).
  void Sent(Request request, qint64 ms, bool retry = false);
  // A whole frame from `unit`, its first bytes seen at `startMs` and its end at
  // `endMs`. `mayBeOurs`: its contents (and timing) may answer the request in
  // flight; `fits` tells which owed requests it may answer. `timed`: the
  // times are when the frame came (not only when it was looked for).
  Verdict Heard(uint8_t unit, bool mayBeOurs, const Fits& fits, qint64 startMs, qint64 endMs, bool timed = true);
  // Until when the attempt listens for its next frame.
  qint64 ListenUntil() const;
  // The frame said TakeIfAlone of: nothing followed it.
  void TakeAlone();
  // The attempt heard nothing more after a frame counted as an owed reply
  // that may answer the request in flight and came within the unit's reply
  // time of it: once the unit has had its reply time to send more, its last
  // frame answers the last request it heard, this one, unless this one was
  // lost; so only when the owed reply it was counted against was not due by
  // the unit's time then. True when that frame is taken so:
  // the replies still owed in line before this request go aside.
  bool TakeLastCounted();
  // What an attempt that took nothing heard besides whole frames.
  enum class Damage : uint8_t {
    None,   // nothing
    Frame,  // a reply of its unit, damaged (a failed check, or cut short after
            // a reply's header): one reply came, the oldest owed in line that
            // its header may answer, or its own
    Bytes,  // bytes that start no reply of its unit (noise, the rest of one):
            // no reply is known to have come
  };
  // The attempt ends with nothing taken. With no frame of its unit heard,
  // its reply stays owed in line (unless a damaged frame was its own);
  // after frames, aside.
  // `fits`: which requests the damaged reply's header may answer (all, unset).
  void Unanswered(Damage damage = Damage::None, const Fits& fits = {});
  // A whole frame heard while no request of its unit is in flight (drained
  // before a request, after a failed attempt, or between passes): true when
  // it answered an owed request, which is then no longer owed.
  bool CountOff(uint8_t unit, const Fits& fits, qint64 startMs, qint64 endMs);

  bool Owes(uint8_t unit, qint64 nowMs);
  // Whether the unit owes a reply to an earlier request that `alike` says a
  // reply to the request about to go out could be taken for; without the
  // time now, one whose time ran out since the last request still counts.
  bool OwesAlike(uint8_t unit, const std::function<bool(Request owed)>& alike, qint64 nowMs = -1) const;
  size_t InLine(uint8_t unit) const;
  size_t Aside(uint8_t unit) const;
  // How long that unit takes to answer on this line, a margin added; the
  // reply wait before any of its replies was measured.
  qint64 LookMs(uint8_t unit) const;
  bool InFlight() const { return flight_.active; }
  // The last frame heard was counted off a reply set aside.
  bool CountedAside() const { return countedAside_; }
  // Why the last decision (Heard, CountOff, TakeLastCounted) was made, for the line's trace.
  const char* Why() const { return why_; }
  // A new line: nothing owed, nothing measured.
  void Forget();

 private:
  struct Owed {
    std::vector<uint8_t> request;
    qint64 sentMs = 0;
    bool silent = false;  // its attempt heard nothing at all
    uint32_t transaction = 0;
    qint64 lateMs = 0;  // set aside by a reply taken this long after its request: it may be as late
  };
  struct Unit {
    std::deque<Owed> line;
    std::deque<Owed> aside;
    std::deque<qint64> samples;
    qint64 lastFrameEndMs = -1;
  };
  struct Flight {
    bool active = false;
    uint8_t unit = 0;
    std::vector<uint8_t> request;
    qint64 sentMs = 0;
    uint32_t transaction = 0;
    bool heard = false;  // a frame of its unit came during the attempt
    bool alone = false;  // a frame waits to be taken if nothing follows it
    bool lastCountedMayBeOurs = false;  // the last frame heard was counted and may be ours
    Owed lastCounted;                   // what it was counted against
    bool lastCountedSampled = false;    // and measured as that one's
    bool lastCountedInTime = false;     // and came when that one was due by the unit's time
    qint64 pacedLookMs = -1;            // it came within this look of the request: it may be the reply
    qint64 aloneStartMs = 0;
    qint64 aloneEndMs = 0;
    qint64 aloneLookMs = 0;
    bool timed = true;
  };

  static qint64 Look(const Unit* unit);
  // The same of the second longest: one reply late by chance lengthens no wait.
  static qint64 SteadyLook(const Unit* unit);
  bool Same(const Owed& owed) const;
  bool AheadInLine(const Unit& unit) const;
  // Whether the unit, answering in order, may still send that reply now.
  static bool InTurn(const Unit& unit, const Owed& owed, qint64 atMs);
  static void Sample(Unit& unit, qint64 ms);
  static bool TakeAsideReply(Unit& unit, const Fits& fits);
  // `inFlight`: the transaction of the request in flight (0: none).
  static bool CountInLine(Unit& unit, const Fits& fits, qint64 startMs, qint64 endMs, bool timed, uint32_t inFlight);
  static bool Unbounded(const Unit& unit, const Owed& owed);
  void TakeReply(Unit& unit, qint64 startMs, qint64 endMs);
  void Refuse(Unit& unit, qint64 startMs, qint64 endMs);
  void Expire(qint64 nowMs);
  const Unit* Find(uint8_t unit) const;

  std::map<uint8_t, Unit> units_;
  Flight flight_;
  const char* why_ = "";
  bool countedAside_ = false;
  uint32_t transactions_ = 0;
};
