/*
 * Turns one typed command line into a call on InstrumentSim and returns the outcome as three
 * values: whether it was accepted, a flag that only vanish sets, and a message for the user. The
 * first word, in any case, picks the command. The rest are checked for count and range before the
 * simulator is touched, so a refused line changes nothing. Times are given in seconds and are
 * turned into whole milliseconds before they reach the simulator.
 */
#include "support/InstrumentSimCommands.h"

#include <QStringList>
#include <cmath>
#include <optional>

#include "support/InstrumentSim.h"

// The user-facing help for the commands that ApplySimCommand accepts; its ranges (86400 s, 0 to
// 511, 1 to 255) match the limits checked below and have to be changed together with them.
const char kSimCommandsHelp[] =
    "  silent SECONDS   no unit answers anything for SECONDS (0: answers again now)\n"
    "  drop [N]         the next N requests (default 1) get no reply\n"
    "  late SECONDS     the reply to the next request comes SECONDS late\n"
    "  late SECONDS REGISTER\n"
    "                   the reply to the next request that reads REGISTER (0 to 511) comes\n"
    "                   SECONDS late; the unit answers the requests after it meanwhile\n"
    "  lose REGISTER    the next request that reads REGISTER (0 to 511) gets no reply, as when\n"
    "                   it or its reply is lost on the line; the unit answers the others\n"
    "  damage REGISTER  the reply to the next request that reads REGISTER (0 to 511) comes\n"
    "                   with a byte damaged on the line\n"
    "  mute REGISTER [other|off]\n"
    "                   every request that reads REGISTER (0 to 511) gets no reply (other:\n"
    "                   a reply from another address) until mute REGISTER off; the unit\n"
    "                   answers the others\n"
    "  exception CODE   the next request gets an exception reply with CODE (1 to 255)\n"
    "  slow SECONDS     every reply comes SECONDS late (0: on time again); the unit hears\n"
    "                   meanwhile and answers in the order heard, each reply SECONDS after\n"
    "                   its request or after the reply before it, whichever is later\n"
    "  gateway MIN-MAX[,SEED]\n"
    "                   as through a network gateway, each way: each request, and each\n"
    "                   frame the unit sends, arrives whole MIN to MAX ms later (at random,\n"
    "                   SEED 1 unless given), never before the frame ahead of it\n"
    "                   (gateway 0: straight on the line)\n"
    "  vanish           the line goes and instrument-sim ends, as when a USB adapter is pulled\n"
    "drop, late and exception queue up in the order given and apply to the requests\n"
    "heard after any silence; a late with a register, a lose and a damage wait for a request\n"
    "that reads it;\n"
    "slow and gateway hold until changed.\n"
    "SECONDS may have a fraction (late 2.5), up to 86400.\n";

namespace {
// Highest number of seconds that any time argument accepts, applied by Milliseconds.
constexpr double kMostSeconds = 86400;
// Highest count for drop; it is passed to QueueFault as the number of times.
constexpr int kMostDrops = 100000;

// Whole milliseconds of a time in seconds, or nothing when it is not one.
std::optional<int> Milliseconds(const QString& text) {
  bool ok = false;
  const double seconds = text.toDouble(&ok);
  if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > kMostSeconds) return std::nullopt;
  return static_cast<int>(std::lround(seconds * 1000));
}

// Takes integers only: "2.5", an empty word and values that overflow int all fail toInt, and
// anything outside lowest to highest is refused.
std::optional<int> Whole(const QString& text, int lowest, int highest) {
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || n < lowest || n > highest) return std::nullopt;
  return n;
}

// Echoes a millisecond count back as seconds with up to 9 significant digits and no trailing
// zeros: 2500 gives "2.5", and 86400000 gives "86400".
QString Seconds(int ms) { return QString::number(ms / 1000.0, 'g', 9); }

// Limit for each end of a gateway range, in ms.
constexpr int kMostGatewayMs = 60000;

// Starts out as "no gateway" (0 to 0), with seed 1, which is what the help promises when no seed
// is given.
struct Gateway {
  int minMs = 0;
  int maxMs = 0;
  uint32_t seed = 1;
};

// "MIN-MAX[,SEED]" in ms, or "0" for none.
std::optional<Gateway> GatewayOf(const QString& text) {
  // Only the exact text "0" means no gateway. Because the maximum must be at least 1, "0-0" is
  // refused.
  if (text == QLatin1String("0")) return Gateway{};
  const QStringList seedParts = text.split(',');
  if (seedParts.size() > 2) return std::nullopt;
  // For "20-200,7", the comma split gives ["20-200", "7"] and the dash split gives ["20", "200"].
  // Any other number of dashes leaves both ends unset, so the text is refused.
  const QStringList range = seedParts[0].split('-');
  const auto minMs = range.size() == 2 ? Whole(range[0], 0, kMostGatewayMs) : std::nullopt;
  const auto maxMs = range.size() == 2 ? Whole(range[1], 1, kMostGatewayMs) : std::nullopt;
  // A range whose minimum is above its maximum (for example 200-20) is refused, not swapped.
  if (!minMs || !maxMs || *minMs > *maxMs) return std::nullopt;
  Gateway gateway{*minMs, *maxMs, 1};
  if (seedParts.size() == 2) {
    bool ok = false;
    // A seed that does not parse as an unsigned number refuses the whole text, range included.
    gateway.seed = seedParts[1].toUInt(&ok);
    if (!ok) return std::nullopt;
  }
  return gateway;
}

// Accepted, with no vanish request.
SimCommandOutcome Accepted(const QString& message) { return {true, false, message}; }
// Refused, with the message prefixed so the user sees why nothing changed.
SimCommandOutcome Refused(const QString& message) { return {false, false, QStringLiteral("refused: ") + message}; }
}  // namespace

SimCommandOutcome ApplySimCommand(InstrumentSim& sim, const QString& line) {
  // simplified collapses runs of whitespace, so "late   2.5" splits the same way as "late 2.5".
  const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
  // A blank line is accepted silently, with an empty message.
  if (words.isEmpty()) return Accepted({});
  // Only the command word is lowercased. Arguments such as mute's "other" or "off" must be given
  // in lower case.
  const QString command = words[0].toLower();
  const QStringList args = words.mid(1);

  if (command == QLatin1String("silent")) {
    const auto ms = args.size() == 1 ? Milliseconds(args[0]) : std::nullopt;
    if (!ms) return Refused(QStringLiteral("silent takes the seconds, 0 to 86400 (silent 30)"));
    sim.SetSilentFor(*ms);
    return Accepted(*ms > 0 ? QStringLiteral("silent for %1 s").arg(Seconds(*ms))
                            : QStringLiteral("answering again"));
  }
  if (command == QLatin1String("drop")) {
    // With no argument this means one request. With one argument it must be 1 to kMostDrops. Two
    // or more arguments are refused.
    const auto n = args.isEmpty() ? std::optional<int>(1) : args.size() == 1 ? Whole(args[0], 1, kMostDrops)
                                                                              : std::nullopt;
    if (!n) return Refused(QStringLiteral("drop takes how many requests, 1 to %1 (drop 3)").arg(kMostDrops));
    // Queues one Silence fault per request. Faults queued earlier are used up first.
    sim.QueueFault({InstrumentSim::FaultKind::Silence, 0}, *n);
    return Accepted(*n == 1 ? QStringLiteral("dropping the next request")
                            : QStringLiteral("dropping the next %1 requests").arg(*n));
  }
  if (command == QLatin1String("late")) {
    // The time is parsed whether or not a register follows. With two arguments the register must
    // also be valid, or the whole line is refused.
    const auto ms = args.size() == 1 || args.size() == 2 ? Milliseconds(args[0]) : std::nullopt;
    const auto reg = args.size() == 2 ? Whole(args[1], 0, InstrumentSim::kRegisters - 1) : std::nullopt;
    // 0 ms would queue the fault's default lateness.
    if (!ms || *ms < 1 || (args.size() == 2 && !reg))
      return Refused(QStringLiteral("late takes the seconds, 0.001 to 86400, and may name a register, 0 to %1 "
                                    "(late 2.5 or late 2.5 140)")
                         .arg(InstrumentSim::kRegisters - 1));
    // With a register, the late reply waits for a read that includes that register, and other
    // requests are answered meanwhile.
    if (reg) {
      sim.QueueLateReply(*reg, *ms);
      return Accepted(QStringLiteral("answering the next request for register %1 %2 s late, the others at once")
                          .arg(*reg)
                          .arg(Seconds(*ms)));
    }
    // Without a register, the next request received gets the late reply, whatever it reads.
    sim.QueueFault({InstrumentSim::FaultKind::LateReply, *ms});
    return Accepted(QStringLiteral("answering the next request %1 s late").arg(Seconds(*ms)));
  }
  if (command == QLatin1String("lose") || command == QLatin1String("damage")) {
    const auto reg = args.size() == 1 ? Whole(args[0], 0, InstrumentSim::kRegisters - 1) : std::nullopt;
    if (!reg)
      return Refused(
          QStringLiteral("%1 takes a register, 0 to %2 (%1 140)").arg(command).arg(InstrumentSim::kRegisters - 1));
    if (command == QLatin1String("damage")) {
      sim.QueueDamagedReply(*reg);
      return Accepted(QStringLiteral("damaging a byte of the next reply for register %1").arg(*reg));
    }
    sim.QueueLostRequest(*reg);
    return Accepted(QStringLiteral("losing the next request for register %1, answering the others").arg(*reg));
  }
  if (command == QLatin1String("mute")) {
    // Zero arguments or more than two leave reg unset, so the line is refused before args[0] or
    // args[1] is read.
    const auto reg = !args.isEmpty() && args.size() <= 2 ? Whole(args[0], 0, InstrumentSim::kRegisters - 1) : std::nullopt;
    const QString how = args.size() == 2 ? args[1] : QString();
    if (!reg || !(how.isEmpty() || how == QLatin1String("other") || how == QLatin1String("off")))
      return Refused(QStringLiteral("mute takes a register, 0 to %1, and may say other or off (mute 9, mute 9 other, "
                                    "mute 9 off)")
                         .arg(InstrumentSim::kRegisters - 1));
    using Kind = InstrumentSim::FaultKind;
    // No second word means Silence, "other" means OtherAddress, and "off" means None, which
    // SetRegisterFault treats as clearing the register's fault.
    const Kind kind = how.isEmpty() ? Kind::Silence : how == QLatin1String("other") ? Kind::OtherAddress : Kind::None;
    sim.SetRegisterFault(*reg, {kind});
    if (kind == Kind::None) return Accepted(QStringLiteral("answering the requests for register %1 again").arg(*reg));
    return Accepted(kind == Kind::Silence
                        ? QStringLiteral("answering no request for register %1, the others as ever").arg(*reg)
                        : QStringLiteral("answering each request for register %1 from another address").arg(*reg));
  }
  if (command == QLatin1String("exception")) {
    // The code range 1 to 255 fits in the exception reply's single code byte. Code 0 is excluded,
    // which would otherwise mean the fault's default.
    const auto code = args.size() == 1 ? Whole(args[0], 1, 255) : std::nullopt;
    if (!code) return Refused(QStringLiteral("exception takes the code, 1 to 255 (exception 4)"));
    sim.QueueFault({InstrumentSim::FaultKind::Exception, *code});
    return Accepted(QStringLiteral("answering the next request with exception %1").arg(*code));
  }
  if (command == QLatin1String("slow")) {
    const auto ms = args.size() == 1 ? Milliseconds(args[0]) : std::nullopt;
    if (!ms) return Refused(QStringLiteral("slow takes the seconds, 0 to 86400 (slow 1.2)"));
    // SetSlow itself clamps to zero or more, and 0 turns slowness off.
    sim.SetSlow(*ms);
    return Accepted(*ms > 0 ? QStringLiteral("answering every request %1 s late, in the order heard").arg(Seconds(*ms))
                            : QStringLiteral("answering every request on time"));
  }
  if (command == QLatin1String("gateway")) {
    const auto gateway = args.size() == 1 ? GatewayOf(args[0]) : std::nullopt;
    if (!gateway)
      return Refused(QStringLiteral("gateway takes the least and most ms, 0 to %1, and may give a seed "
                                    "(gateway 20-200 or gateway 20-200,7; gateway 0: none)")
                         .arg(kMostGatewayMs));
    sim.SetGateway(gateway->minMs, gateway->maxMs, gateway->seed);
    // A maximum of 0 only happens with the "0" form, so it reports that there is no gateway.
    return Accepted(gateway->maxMs > 0 ? QStringLiteral("behind a gateway: each frame %1 to %2 ms late each way, in order (seed %3)")
                                             .arg(gateway->minMs)
                                             .arg(gateway->maxMs)
                                             .arg(gateway->seed)
                                       : QStringLiteral("no gateway: straight on the line"));
  }
  if (command == QLatin1String("vanish")) {
    if (!args.isEmpty()) return Refused(QStringLiteral("vanish takes nothing"));
    // This is the one outcome that sets the second flag. The simulator is left untouched, and
    // acting on the flag is up to the caller.
    return {true, true, QStringLiteral("vanishing: the line goes")};
  }
  // Quotes the command word as typed, with its original case.
  return Refused(QStringLiteral("unknown command \"%1\"; the commands are silent SECONDS, drop [N], "
                                "late SECONDS [REGISTER], lose REGISTER, damage REGISTER, mute REGISTER, exception CODE, "
                                "slow SECONDS, "
                                "gateway MIN-MAX[,SEED] "
                                "and vanish")
                     .arg(words[0]));
}
