#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// The support library "auxlib32", loaded by name from the program's own
// directory on the first call of any of its functions.
namespace Auxlib {

// The library's version (&H500 is 5.00); nullopt when the library or the
// function cannot be loaded.
std::optional<int32_t> GetAUXLIBver();

// The number a text holds in the notation of the user's locale (the decimal
// symbol of WIN.INI); 0 when it holds none.
double IntlVal(const QString& text);

// The 32-bit register image of a single-precision value, and back.
void FloatToInternal(float value, int32_t& image);
void InternalToFloat(int32_t image, float& value);

bool FileExists(const QString& path);

// Where the library is looked for: by default "libauxlib32.so" beside the
// executable. Setting a path unloads the library; the next call loads it
// from there. Empty restores the default.
void SetLibraryPath(const QString& path);
QString LibraryPath();

}  // namespace Auxlib
