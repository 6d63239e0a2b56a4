#pragma once
// Whether the value text of a dump line is exactly a value of its register:
// the register load writes nothing else. What the lenient number readers
// would make of other texts ("0x10" or "" as 0, "1 2" as 12, "nan" as 0, a
// number too large for the register cut or refused later) never reaches the
// unit.
#include <QString>
#include <cstdint>
#include <optional>

// Empty when the text is a value of the register's display type that the
// register can hold as it stands; else what the register takes, for the
// load's summary ("a whole number from -2147483648 to 2147483647").
std::optional<QString> ValueTextRefusal(int16_t reg, const QString& valueText);
