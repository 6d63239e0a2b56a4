#pragma once
// The fixed tables built once at start-up beside the register map, and the
// start-up step that loads the map from "database.vdb".
#include <QString>
#include <array>
#include <cstdint>

constexpr int kStartupTableSize = 513;  // registers 0..512

// Built-in option lists 0..25: value and text fields alternating, separated by "\".
extern std::array<QString, kStartupTableSize> gOptionLists;
// Per register: its built-in list (0..25), -1 for none, or a code >= 4096 that names no list.
extern std::array<int16_t, kStartupTableSize> gOptionListIndex;
// Per register: "P" inside a write-protected bank, else "U".
extern std::array<QString, kStartupTableSize> gRegisterProtection;
// Units texts of the negative live quantity codes -1..-6; other entries empty.
extern std::array<QString, 17> gFixedUnitsText;

// Builds the tables above, then loads the register map from "database.vdb" in
// the program directory. When the file cannot be loaded it shows the
// "Database Error" box and ends the program at once (EndProgramNow), without
// the shutdown sequence.
void InitialiseTables();
