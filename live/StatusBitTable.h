#pragma once
// The lamps of the status-bit view: which bit of status register 256 (and of
// the phase-locked-loop register 296) each lamp shows, in which frame, with
// which caption and on which units; and when a lamp is lit.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

enum class StatusFrame { General, Limits, System };

enum class StatusBitShown { Always, NotVeltrix, VeltrixOnly, WithSecondOutput };

struct StatusBitRow {
  int bit;
  StatusFrame frame;
  const char* caption;
  const char* veltrixCaption;  // nullptr: the same caption on every unit
  StatusBitShown shown;
};

// Register 256's lamps, frame by frame, top to bottom.
const std::vector<StatusBitRow>& StatusBitRows();

struct PllBitRow {
  int bit;
  const char* caption;
};

// Register 296's lamps, top to bottom.
const std::vector<PllBitRow>& PllBitRows();

bool StatusBitVisible(const StatusBitRow& row, bool isVeltrix, bool secondOutput);
QString StatusBitCaption(const StatusBitRow& row, bool isVeltrix);

// A lamp of register 256 is lit while its bit is set and its caption enabled;
// the lost-lock lamp (bit 0) shows the opposite. A value that could not be
// read counts as no bit set.
bool StatusLampOn(int bit, std::optional<uint32_t> status, bool captionEnabled);

// A lamp of register 296: lit while its bit is set and its caption enabled.
bool PllLampOn(int bit, std::optional<uint32_t> value, bool captionEnabled);
