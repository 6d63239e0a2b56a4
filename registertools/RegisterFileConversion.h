#pragma once
// Converts a file of raw register values into a raw register dump, without a
// device and without a window. Input: line 1 the unit's software version,
// then one line per register 0 to 511 whose third word on is the register's
// 32-bit content in hexadecimal digits or "<Reg read exception>". Output:
// "<name>.AUTO_REGDUMP" in the input file's folder.
#include <QString>

enum class ConversionResult {
  Converted,
  InputNotOpened,   // also an empty input file: it has no version line
  OutputNotOpened,   // the new output file could not be created
  OutputNotWritten,  // not written whole; a file of that name stays as it was
};

// The text up to and including the last "/" of the path; "" without one.
QString FolderOfPath(const QString& strPath);

// The output file of a conversion: the input's folder, the name, ".AUTO_REGDUMP".
QString ConversionOutputPath(const QString& strName, const QString& strPath);

// Gives the connected unit the software version of the file's first line
// (the register map then applies by unit type and version), writes the dump
// and reports a file it cannot open or write whole with a "File Error" box.
// The connected unit's type must be set before. An input that ends before
// register 511 ends the register lines there.
ConversionResult ConvertRegisterFileToDump(const QString& strName, const QString& strUnitType,
                                           const QString& strPath);
