#pragma once
// Faults put into a running simulated instrument by hand, one command a line
// (what instrument-sim reads from its standard input or its control pipe):
//
//   silent SECONDS    no unit answers anything for SECONDS (0: answers again now)
//   drop [N]          the next N requests (default 1) get no reply
//   late SECONDS      the reply to the next request comes SECONDS late
//   late SECONDS REG  the reply to the next request that reads REG comes
//                     SECONDS late; the unit answers the requests after it meanwhile
//   lose REG          the next request that reads REG gets no reply
//   damage REG        the reply to the next request that reads REG comes with a damaged byte
//   exception CODE    the next request gets exception reply CODE (1 to 255)
//   slow SECONDS      every reply comes SECONDS late, in the order heard (0: on time again)
//   gateway MIN-MAX[,SEED]
//                     each request reaches the unit, and each frame it sends the
//                     program, MIN to MAX ms later, in order, as through a network
//                     gateway (gateway 0: none)
//   vanish            the line goes, as when a USB adapter is pulled
//
// drop, late and exception queue up in the order given and apply to the
// requests heard after any silence; a late with a register, a lose and a
// damage wait for a request that reads it. slow and gateway hold until changed.
#include <QString>

class InstrumentSim;

struct SimCommandOutcome {
  bool accepted = false;
  // The caller closes the line and ends: the sim cannot unplug itself.
  bool vanish = false;
  // The acknowledgement, or why the line was refused; empty for a blank line.
  QString message;
};

SimCommandOutcome ApplySimCommand(InstrumentSim& sim, const QString& line);

// The commands, one a line, for a usage text.
extern const char kSimCommandsHelp[];
