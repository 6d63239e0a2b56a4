// Serves the simulated instrument on a pseudo-terminal until interrupted, and
// takes faults while it runs from its standard input and its control pipe.
// Usage() says it all.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "support/InstrumentSim.h"
#include "support/InstrumentSimCommands.h"
#include "support/ShippedDatabase.h"
#include "support/UnitMaps.h"

namespace {
// Set only by the signal handler; the main loop checks it between waits.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

const char kUsage[] =
    "usage: instrument-sim [--slave N]... [--16bit] [--little-endian] [--unit CODE] [--gaps] [--version TEXT]\n"
    "                      [--serial N] [--hart] [--distinct] [--set N=VALUE]... [--link PATH]\n"
    "                      [--paced] [--slow SECONDS] [--gateway MIN-MAX[,SEED]] [--control PATH]\n"
    "Serves a simulated instrument (a Modbus RTU slave) on a pseudo-terminal until Ctrl-C.\n"
    "It prints the device path, then the VARNEL_COMn setting to run the program with.\n"
    "  --slave N        answer at address N, 1 to 247 (repeatable; default 1)\n"
    "  --16bit          the unit counts 16-bit words (default: 32-bit registers)\n"
    "  --little-endian  least significant byte first (register 47 reads -1)\n"
    "  --unit CODE      -1 LD41/42/43/44, 0 TR21 standard, 1 TR21 M Q, 2 TR21 M/H Q, 3 VS31 dynamic,\n"
    "                   4 VS31 Lenvara, 5 VS31 Quellmont (default), 6 FQ11 fork\n"
    "  --gaps           the unit lacks the registers a unit of its type and version lacks by\n"
    "                   the shipped register database: a request for one gets exception 02\n"
    "                   (without it every register answers)\n"
    "  --version TEXT   software version text (default V1.08)\n"
    "  --serial N       serial number of the first slave; the next count up (default 123456)\n"
    "  --hart           a HART board is fitted\n"
    "  --distinct       every register but the identity ones holds a value no other register\n"
    "                   holds (a float from 1.0 to 9.9 times a power of ten), so that a value\n"
    "                   shown under another register shows\n"
    "  --set N=VALUE    register N holds VALUE (decimal or 0x hex) at every slave (repeatable)\n"
    "  --link PATH      also make PATH a symbolic link to the device (replaced if it exists)\n"
    "  --paced          answer at the pace of a real 9600-baud line\n"
    "  --slow SECONDS   a slow unit from the start: as the command slow SECONDS\n"
    "  --gateway MIN-MAX[,SEED]\n"
    "                   behind a network gateway from the start: as the command gateway\n"
    "  --control PATH   also read commands from the named pipe PATH (made if missing), e.g.\n"
    "                   echo 'silent 30' > PATH\n"
    "Commands, one a line, on standard input (when in the foreground) or the control pipe;\n"
    "each is acknowledged on standard output, a refused one on standard error, and a\n"
    "late reply for a register is noted there when it has gone on the line, a lost request\n"
    "when it is heard, a damaged reply when it is made:\n";

// Returns `status` so that main can return it directly: 0 for help, 2 for a bad argument.
int Usage(FILE* to, int status) {
  std::fputs(kUsage, to);
  std::fputs(kSimCommandsHelp, to);
  return status;
}

// A background job that reads its terminal is stopped by it: standard input
// is read only when it is not a terminal or the job is in the foreground.
bool StdinReadable() { return !::isatty(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

// Lines as they come in on one descriptor.
struct CommandSource {
  int fd = -1;
  // Bytes read from `fd` that do not yet end in a newline.
  QByteArray pending;
};

// Carries out each whole line in `source`; false once a command asked the line to vanish.
bool RunLines(InstrumentSim& sim, CommandSource& source, bool atEnd) {
  // At end of input, an unfinished last line is given a newline so that it still runs.
  if (atEnd && !source.pending.isEmpty() && !source.pending.endsWith('\n')) source.pending += '\n';
  qsizetype end = 0;
  while ((end = source.pending.indexOf('\n')) >= 0) {
    const QString line = QString::fromLocal8Bit(source.pending.left(end));
    source.pending.remove(0, end + 1);
    const SimCommandOutcome outcome = ApplySimCommand(sim, line);
    // An outcome with no message prints nothing.
    if (!outcome.message.isEmpty()) {
      if (outcome.accepted)
        std::printf("%s\n", qPrintable(outcome.message));
      else
        std::fprintf(stderr, "instrument-sim: %s\n", qPrintable(outcome.message));
      // Flushed so that a script reading standard output through a pipe sees each acknowledgement
      // at once.
      std::fflush(stdout);
    }
    // Lines after a vanishing command are left unread in `pending`.
    if (outcome.vanish) return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QList<int> slaves;
  bool registers32 = true;
  bool littleEndian = false;
  QList<QPair<int, qint64>> sets;
  QString link;
  QString control;
  bool paced = false;
  bool distinct = false;
  bool gaps = false;
  QStringList fromStart;  // commands that the options give, carried out before serving
  InstrumentSim::Identity identity;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    // Stays true for options that take no value.
    bool ok = true;
    if (a == "--help" || a == "-h") {
      return Usage(stdout, 0);
    } else if (a == "--16bit") {
      registers32 = false;
    } else if (a == "--little-endian") {
      littleEndian = true;
    } else if (a == "--slave" && !args.isEmpty()) {
      const int s = args.takeFirst().toInt(&ok);
      if (!ok || s < 1 || s > 247) return Usage(stderr, 2);
      slaves << s;
    } else if (a == "--set" && !args.isEmpty()) {
      // Base 0 lets "5=0x10" set register 5 to 16 as well as accepting plain decimal.
      const QStringList kv = args.takeFirst().split('=');
      bool ok2 = false;
      if (kv.size() != 2) return Usage(stderr, 2);
      const int reg = kv[0].toInt(&ok);
      const qint64 value = kv[1].toLongLong(&ok2, 0);
      if (!ok || !ok2 || reg < 0 || reg >= InstrumentSim::kRegisters) return Usage(stderr, 2);
      sets << qMakePair(reg, value);
    } else if (a == "--unit" && !args.isEmpty()) {
      identity.unitType = args.takeFirst().toInt(&ok);
      // Only the codes -1 to 6 listed in the usage are accepted.
      if (!ok || identity.unitType < -1 || identity.unitType > 6) return Usage(stderr, 2);
    } else if (a == "--version" && !args.isEmpty()) {
      identity.softwareVersion = args.takeFirst();
    } else if (a == "--serial" && !args.isEmpty()) {
      identity.serialNumber = args.takeFirst().toInt(&ok);
      if (!ok) return Usage(stderr, 2);
    } else if (a == "--hart") {
      identity.hartBoard = true;
    } else if (a == "--gaps") {
      gaps = true;
    } else if (a == "--distinct") {
      distinct = true;
    } else if (a == "--paced") {
      paced = true;
    } else if ((a == "--slow" || a == "--gateway") && !args.isEmpty()) {
      // "--slow 5" becomes the command "slow 5", which is applied once the slaves are set up.
      fromStart << a.mid(2) + ' ' + args.takeFirst();
    } else if (a == "--link" && !args.isEmpty()) {
      link = args.takeFirst();
    } else if (a == "--control" && !args.isEmpty()) {
      control = args.takeFirst();
    } else {
      return Usage(stderr, 2);
    }
  }
  if (slaves.isEmpty()) slaves << 1;

  // The control pipe, held open for writing too so that it never reads as
  // ended between two writers.
  bool madeControl = false;
  int controlFd = -1;
  int controlKeeper = -1;
  // A missing path is made as a pipe with mode 0600; an existing path that is not a pipe is
  // refused.
  if (!control.isEmpty()) {
    const QByteArray path = QFile::encodeName(control);
    struct stat st{};
    if (::stat(path.constData(), &st) != 0) {
      if (::mkfifo(path.constData(), 0600) != 0) {
        std::perror("instrument-sim: cannot make the control pipe");
        return 1;
      }
      madeControl = true;
    } else if (!S_ISFIFO(st.st_mode)) {
      std::fprintf(stderr, "instrument-sim: %s is not a named pipe\n", path.constData());
      return 1;
    }
    // The read end is opened first: a non-blocking write-only open of a pipe fails when there is
    // no reader, and this descriptor is that reader.
    controlFd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    controlKeeper = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (controlFd < 0 || controlKeeper < 0) {
      std::perror("instrument-sim: cannot open the control pipe");
      return 1;
    }
  }

  // The database gives each type's map; its error log goes with the run.
  const QTemporaryDir databaseLog;
  // The database is read only for --gaps; its error log goes in a temporary folder that is removed
  // at exit.
  if (gaps && !LoadShippedDatabase(databaseLog.path())) {
    std::fprintf(stderr, "instrument-sim: cannot read the register database for --gaps\n");
    return 1;
  }
  InstrumentSim sim;
  for (int s : slaves) {
    sim.AddSlave(static_cast<uint8_t>(s), registers32, littleEndian);
    // For each slave, gaps and distinct values are set before the identity, and --set values are
    // written last.
    if (gaps) GiveTypeGaps(sim, static_cast<uint8_t>(s), identity);
    if (distinct) sim.FillDistinct(static_cast<uint8_t>(s));
    // Each slave a unit of its own: serial numbers count up from the first.
    sim.SetIdentity(static_cast<uint8_t>(s), identity);
    ++identity.serialNumber;
    // The value is cut to 32 bits when it is stored.
    for (const auto& [reg, value] : sets) sim.SetRegister(static_cast<uint8_t>(s), reg, static_cast<int32_t>(value));
  }
  if (paced) sim.SetPacing(9600);
  for (const QString& command : fromStart) {
    const SimCommandOutcome outcome = ApplySimCommand(sim, command);
    // A refused start-up command ends the run with the usage and status 2.
    if (!outcome.accepted) {
      std::fprintf(stderr, "instrument-sim: --%s: %s\n", qPrintable(command), qPrintable(outcome.message));
      return Usage(stderr, 2);
    }
  }
  // Each observer prints to standard output and flushes, so the note appears as the event happens.
  sim.SetLateReplyObserver([](int reg, int ms) {
    std::printf("answered the request for register %d %s s late\n", reg, qPrintable(QString::number(ms / 1000.0)));
    std::fflush(stdout);
  });
  sim.SetLostRequestObserver([](int reg) {
    std::printf("lost the request for register %d\n", reg);
    std::fflush(stdout);
  });
  sim.SetDamagedReplyObserver([](int reg) {
    std::printf("damaged the reply for register %d\n", reg);
    std::fflush(stdout);
  });
  // Start makes the pseudo-terminal that PortPath() names.
  if (!sim.Start()) {
    std::perror("instrument-sim: cannot create a pseudo-terminal");
    return 1;
  }
  if (!link.isEmpty()) {
    // Any existing file at the link path is removed first, because QFile::link does not replace
    // one.
    QFile::remove(link);
    if (!QFile::link(sim.PortPath(), link)) {
      std::fprintf(stderr, "instrument-sim: cannot link %s\n", qPrintable(link));
      return 1;
    }
  }
  // The device path is printed on a line of its own, before the setting line.
  std::printf("%s\n", qPrintable(sim.PortPath()));
  QStringList slaveTexts;
  for (int s : slaves) slaveTexts << QString::number(s);
  std::printf("Run the program with VARNEL_COMn=%s, n the port chosen in its connection window "
              "(slave %s, %s registers, %s first). Ctrl-C ends.\n",
              qPrintable(link.isEmpty() ? sim.PortPath() : link), qPrintable(slaveTexts.join(", ")),
              registers32 ? "32-bit" : "16-bit", littleEndian ? "least significant byte" : "most significant byte");
  std::fflush(stdout);

  // The signals are let through only while waiting, so that none is missed
  // between a look at gStop and the wait.
  std::signal(SIGINT, OnSignal);
  // Both signals are blocked outside the wait; ppoll installs the earlier mask `waiting` only for
  // the wait itself, so a signal that comes after the gStop check interrupts the wait with EINTR
  // instead of being missed.
  std::signal(SIGTERM, OnSignal);
  sigset_t stopSignals;
  sigset_t waiting;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigprocmask(SIG_BLOCK, &stopSignals, &waiting);

  std::vector<CommandSource> sources;
  // With neither standard input nor a control pipe, ppoll watches nothing and waits only for a
  // signal.
  if (StdinReadable()) sources.push_back({STDIN_FILENO, {}});
  if (controlFd >= 0) sources.push_back({controlFd, {}});
  bool vanished = false;
  while (!gStop && !vanished) {
    std::vector<pollfd> fds;
    for (const CommandSource& s : sources) fds.push_back({s.fd, POLLIN, 0});
    // With no time-out, ppoll waits as long as it takes. EINTR leads back to the gStop check; any
    // other error ends serving.
    if (::ppoll(fds.data(), fds.size(), nullptr, &waiting) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Going backwards means erasing `sources[i]` does not shift the entries still to be visited,
    // because `fds` and `sources` share indices.
    for (size_t i = fds.size(); i-- > 0 && !vanished;) {
      // A hang-up or error is read as well, so that the end of input is noticed.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[512];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      // EAGAIN can come from the non-blocking control pipe when another reader has taken the data.
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) sources[i].pending.append(buf, n);
      // Standard input at its end (or failing) is no longer read; the instrument serves on.
      const bool atEnd = n <= 0;
      vanished = !RunLines(sim, sources[i], atEnd);
      // A source at its end is no longer polled. The control pipe never reads as ended while
      // `controlKeeper` holds its write end.
      if (atEnd) sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Closing the pseudo-terminal hangs up the program's side, as an adapter pulled does.
  sim.Stop();
  if (!link.isEmpty()) QFile::remove(link);
  // The link is removed, both pipe descriptors are closed, and the pipe itself is removed only if
  // this run made it.
  if (controlFd >= 0) ::close(controlFd);
  if (controlKeeper >= 0) ::close(controlKeeper);
  if (madeControl) QFile::remove(control);
  return 0;
}
