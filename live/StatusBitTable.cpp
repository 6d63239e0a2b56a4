/*
 * Holds the status-bit view's lamp tables and the rules that pick which rows show, their captions
 * and whether each lamp is lit. StatusBitRows and PllBitRows build their tables once, on the first
 * call, and hand out the same static vectors. The window filters rows with StatusBitVisible, names
 * them with StatusBitCaption and lights them with StatusLampOn or PllLampOn.
 */
#include "live/StatusBitTable.h"

namespace {
using F = StatusFrame;
using S = StatusBitShown;
}  // namespace

const std::vector<StatusBitRow>& StatusBitRows() {
  // Rows are in display order within each frame, not bit order (bit 20 comes after bit 31). The
  // fourth entry, where given, replaces the caption on a Veltrix unit.
  static const std::vector<StatusBitRow> rows = {
      {0, F::General, "Phase locked loop - lost lock", nullptr, S::Always},
      {1, F::General, "Diagnostics on", nullptr, S::Always},
      {5, F::General, "HART board fitted", nullptr, S::NotVeltrix},
      {7, F::General, "Switch board fitted", nullptr, S::NotVeltrix},
      {12, F::General, "HART active", nullptr, S::NotVeltrix},
      {2, F::Limits, "4-20mA output 1 in alarm", nullptr, S::Always},
      {3, F::Limits, "4-20mA output 2 in alarm", nullptr, S::WithSecondOutput},
      {4, F::Limits, "4-20mA output 3 in alarm", nullptr, S::NotVeltrix},
      {16, F::Limits, "User range out of limits", nullptr, S::NotVeltrix},
      {21, F::Limits, "Temperature reading too high", nullptr, S::Always},
      {22, F::Limits, "Temperature reading too low", nullptr, S::Always},
      {13, F::System, "Status flags corruption", nullptr, S::Always},
      {14, F::System, "Status flags mismatch", nullptr, S::Always},
      {15, F::System, "Total crash", nullptr, S::Always},
      {23, F::System, "ROM checksum fail", nullptr, S::Always},
      {24, F::System, "FRAM0 write protect fail", "FRAM write protect fail", S::Always},
      {25, F::System, "FRAM1 write protect fail", nullptr, S::NotVeltrix},
      {26, F::System, "FRAM0 read/write error", "FRAM read/write error", S::Always},
      {27, F::System, "FRAM1 read/write error", nullptr, S::NotVeltrix},
      {28, F::System, "FRAM0 checksum fail", "FRAM checksum fail", S::Always},
      {29, F::System, "FRAM1 checksum fail", nullptr, S::NotVeltrix},
      {30, F::System, "FRAM0 ACK/data error", "FRAM ACK/data error", S::Always},
      {31, F::System, "FRAM1 ACK/data error", nullptr, S::NotVeltrix},
      {20, F::System, "Initialisation in progress", nullptr, S::VeltrixOnly},
  };
  return rows;
}

const std::vector<PllBitRow>& PllBitRows() {
  static const std::vector<PllBitRow> rows = {
      {0, "PLL is resetting"},      {1, "PLL is scanning"},       {2, "PLL is averaging"},
      {3, "PLL is locking"},        {4, "PLL is in full lock"},   {8, "TP A being calculated"},
      {9, "TP B being calculated"},
  };
  return rows;
}

bool StatusBitVisible(const StatusBitRow& row, bool isVeltrix, bool secondOutput) {
  switch (row.shown) {
    case S::Always: return true;
    case S::NotVeltrix: return !isVeltrix;
    case S::VeltrixOnly: return isVeltrix;
    case S::WithSecondOutput: return secondOutput;
  }
  // Reached only for a value outside the enumeration, and such a row shows.
  return true;
}

QString StatusBitCaption(const StatusBitRow& row, bool isVeltrix) {
  return QString::fromUtf8(isVeltrix && row.veltrixCaption ? row.veltrixCaption : row.caption);
}

bool StatusLampOn(int bit, std::optional<uint32_t> status, bool captionEnabled) {
  // The shift binds tighter than the AND, so this tests bit `bit`: status 0x5 with bit 2 gives 1.
  // A disabled caption or an unread value leaves the lamp dark.
  const bool lit = status && (*status >> bit & 1u) && captionEnabled;
  // Bit 0 is inverted, so its lamp is lit when the bit is clear, when the value is unread, or when
  // the caption is disabled.
  return bit == 0 ? !lit : lit;
}

bool PllLampOn(int bit, std::optional<uint32_t> value, bool captionEnabled) {
  return value && (*value >> bit & 1u) && captionEnabled;
}
