// Serves the simulated instrument on a pseudo-terminal until interrupted.
//
//   instrument-sim [--slave N]... [--16bit] [--little-endian]
//                  [--unit CODE] [--version TEXT] [--serial N] [--hart]
//                  [--set N=VALUE]... [--link PATH] [--paced]
//
// Prints the device path to give the program, e.g. VARNEL_COM3=/dev/pts/7.
// --link also makes PATH a symbolic link to it (replaced if it exists).
// --paced answers at the pace of a real 9600-baud line.
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "support/InstrumentSim.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: instrument-sim [--slave N]... [--16bit] [--little-endian] [--unit CODE] [--version TEXT]\n"
               "                      [--serial N] [--hart] [--set N=VALUE]... [--link PATH] [--paced]\n"
               "  CODE: -1 LD41/42/43/44, 0 TR21 standard, 1 TR21 M Q, 2 TR21 M/H Q, 3 VS31 dynamic,\n"
               "        4 VS31 Lenvara, 5 VS31 Quellmont (default), 6 FQ11 fork\n");
  return 2;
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
  bool paced = false;
  InstrumentSim::Identity identity;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    bool ok = true;
    if (a == "--16bit") {
      registers32 = false;
    } else if (a == "--little-endian") {
      littleEndian = true;
    } else if (a == "--slave" && !args.isEmpty()) {
      const int s = args.takeFirst().toInt(&ok);
      if (!ok || s < 1 || s > 247) return Usage();
      slaves << s;
    } else if (a == "--set" && !args.isEmpty()) {
      const QStringList kv = args.takeFirst().split('=');
      bool ok2 = false;
      if (kv.size() != 2) return Usage();
      const int reg = kv[0].toInt(&ok);
      const qint64 value = kv[1].toLongLong(&ok2, 0);
      if (!ok || !ok2 || reg < 0 || reg >= InstrumentSim::kRegisters) return Usage();
      sets << qMakePair(reg, value);
    } else if (a == "--unit" && !args.isEmpty()) {
      identity.unitType = args.takeFirst().toInt(&ok);
      if (!ok || identity.unitType < -1 || identity.unitType > 6) return Usage();
    } else if (a == "--version" && !args.isEmpty()) {
      identity.softwareVersion = args.takeFirst();
    } else if (a == "--serial" && !args.isEmpty()) {
      identity.serialNumber = args.takeFirst().toInt(&ok);
      if (!ok) return Usage();
    } else if (a == "--hart") {
      identity.hartBoard = true;
    } else if (a == "--paced") {
      paced = true;
    } else if (a == "--link" && !args.isEmpty()) {
      link = args.takeFirst();
    } else {
      return Usage();
    }
  }
  if (slaves.isEmpty()) slaves << 1;

  InstrumentSim sim;
  for (int s : slaves) {
    sim.AddSlave(static_cast<uint8_t>(s), registers32, littleEndian);
    // Each slave a unit of its own: serial numbers count up from the first.
    sim.SetIdentity(static_cast<uint8_t>(s), identity);
    ++identity.serialNumber;
    for (const auto& [reg, value] : sets) sim.SetRegister(static_cast<uint8_t>(s), reg, static_cast<int32_t>(value));
  }
  if (paced) sim.SetPacing(9600);
  if (!sim.Start()) {
    std::perror("instrument-sim: cannot create a pseudo-terminal");
    return 1;
  }
  if (!link.isEmpty()) {
    QFile::remove(link);
    if (!QFile::link(sim.PortPath(), link)) {
      std::fprintf(stderr, "instrument-sim: cannot link %s\n", qPrintable(link));
      return 1;
    }
  }
  std::printf("%s\n", qPrintable(sim.PortPath()));
  QStringList slaveTexts;
  for (int s : slaves) slaveTexts << QString::number(s);
  std::printf("Run the program with VARNEL_COMn=%s, n the port chosen in its connection window "
              "(slave %s, %s registers, %s first). Ctrl-C ends.\n",
              qPrintable(link.isEmpty() ? sim.PortPath() : link), qPrintable(slaveTexts.join(", ")),
              registers32 ? "32-bit" : "16-bit", littleEndian ? "least significant byte" : "most significant byte");
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!gStop) ::pause();
  sim.Stop();
  if (!link.isEmpty()) QFile::remove(link);
  return 0;
}
