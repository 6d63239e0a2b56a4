#pragma once
// The register database: the in-memory register map of a device. Every device
// quantity is a numbered holding register 0..511 (the number is also the
// Modbus address). The map is filled once at start from "database.vdb".
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <vector>

#include "device/RegisterLocation.h"

class QComboBox;

class CDatabase {
 public:
  static constexpr int16_t kRegisterCount = 512;
  // A register database file larger than this is refused unread.
  static constexpr qint64 kMaxDatabaseFileBytes = 16 * 1024 * 1024;

  // --- Filling the map -------------------------------------------------------
  // Prepares the instance before the file is loaded: no register exists on any
  // unit, option lists are released, simulation is off, the second analogue
  // output group counts as valid.
  bool Init();

  void SetSimulationMode(bool bSimMode) { bSimMode_ = bSimMode; }
  bool IsSimulationMode() const { return bSimMode_; }
  void SetAOUT2PWMsValid(bool bValid) { bAOUT2PWMsValid_ = bValid; }
  bool AOUT2PWMsValid() const { return bAOUT2PWMsValid_; }

  // Stores one register (a LOCATION line). Registers outside 0..511 are ignored.
  // A null varRequiredSWIssue means "any version".
  void AddLocation(int16_t iModbusReg, const QString& strDescription, uint8_t byAvailability,
                   uint8_t byCommsType, uint8_t byDisplayType, uint8_t byUnitsType,
                   uint8_t byRegProtection, bool bAlwaysReadOnly, bool bDynamicReadOnly,
                   const QVariant& varSimBaseValue, const QVariant& varSimVariance,
                   const QVariant& varRequiredSWIssue = QVariant());

  // Appends one option (an OPTION line). Registers outside 0..511 are ignored.
  // False, with nothing stored, when the register's list already holds
  // RegisterOptionList::kMaxCount options (its 16-bit storage is full).
  bool AddOption(int16_t iModbusReg, int32_t lValue, const QString& strDescription,
                 uint8_t byAvailability);

  // Reads "database.vdb" (full path) into the map. False when the file cannot
  // be opened or any line cannot be interpreted; every such line is logged and
  // the rest of the file is still read. (DatabaseReader.cpp)
  bool ImportDatabase(const QString& strFilespec);

  // --- Record access -----------------------------------------------------------
  // Out-of-range registers and indexes give nullptr, never an out-of-bounds access.
  const RegisterLocation* Location(int iModbusReg) const;
  const RegisterOptionList* OptionList(int iModbusReg) const;
  const RegisterOption* Option(int iModbusReg, int iOptionIndex) const;

  QString GetRegisterDescription(int16_t iModbusReg) const;  // "" out of range
  uint8_t GetDisplayType(int16_t iModbusReg) const;          // kDisplayText out of range
  uint8_t GetCommsType(int16_t iModbusReg) const;            // kCommsInt out of range
  uint8_t GetUnitsType(int16_t iModbusReg) const;            // 255 out of range

  // Writes refused on every unit, or on the dynamic viscometer for registers so
  // marked. A register outside the map is treated as read-only.
  bool IsReadOnlyRegister(int16_t iModbusReg) const;

  // The option at the index exists on the connected unit. False without a
  // list or for an index outside the list.
  bool IsSupportedOptionIndex(int16_t iModbusReg, int16_t iOptionIndex) const;

  // Index of the last option with that value, whether or not it applies; -1
  // when none, without a list, or for a register outside the map.
  int16_t OptionIndexFromValue(int16_t iModbusReg, int32_t lOptionValue) const;

  // Registers per value on the wire for a comms type (6, 4, 3, 2 for texts; else 1).
  static int RegistersPerValue(uint8_t byCommsType);

  // --- Defined constants of the file ------------------------------------------
  int16_t DefinitionCount() const { return DefinitionCount_; }
  int16_t DefinitionCapacity() const { return DefinitionCapacity_; }
  DefinedConstant DefinitionAt(int index) const;

  // === Register access, applicability and simulation (DatabaseAccess.cpp) ===
  // The road by which every window reads and writes a device register: the
  // simulated value in simulation mode, else a Modbus request when the port is
  // open, else the last value. A refused or failed read is null.
  // The register pool holds the connected unit's registers: bPastPool reads
  // the device addressed even when the register is pooled (a further device
  // on the line).
  QVariant GetValue(int16_t iModbusReg, bool bPastPool = false);
  // False when the register is refused (unsupported, read-only, out of range),
  // when the value cannot be converted for the register (null, text into a
  // number, beyond 32 bits, NaN, beyond single precision; then nothing
  // changes), when the port is closed (the value is kept as the last value)
  // or when the device write fails.
  bool SetValue(int16_t iModbusReg, const QVariant& varValue);
  // Sets a simulated value whatever the mode, applicability or read-only flags.
  void SetSimValueDirect(int16_t iModbusReg, const QVariant& varValue);
  // The applicability rule: unit type, minimum software version, the fixed
  // limits of the dynamic viscometer and the second-analogue-output group.
  bool IsSupportedRegister(int16_t iModbusReg) const;
  // One register of a read buffer as a value of the display type: a float,
  // four characters of text, or the raw 32-bit value. A missing entry is null.
  QVariant InterpretValue(const QVariantList& varReadValues, int16_t iIndex, uint8_t byDisplayType) const;
  // For the register pool: per register 0..511 whether it is supported, and
  // its data type (comms types 0 and 1 exchanged; other codes leave the entry).
  // The vectors are grown to 512 entries when shorter.
  void GetRegisterMapDetails(std::vector<bool>& bRegisterValid, std::vector<uint8_t>& byDataType) const;
  static bool IsAOUT2PWMRegister(int16_t iModbusReg);

  // === Option lists and lookups (DatabaseOptions.cpp) ===
  // Neutral results instead of failures: "" when no option has the value,
  // "???" for an option that does not apply or an index outside the list, -1
  // for an index or value not found, {999} when no option applies.
  QString OptionStringFromValue(int16_t iModbusReg, int32_t lOptionValue) const;
  QString OptionStringFromIndex(int16_t iModbusReg, int16_t iOptionIndex) const;
  int16_t OptionIndexFromString(int16_t iModbusReg, const QString& strOption) const;
  int32_t OptionValueFromString(int16_t iModbusReg, const QString& strOption) const;
  std::vector<int16_t> ListApplicableOptionIndexes(int16_t iModbusReg) const;
  int32_t OptionValueFromIndex(int16_t iModbusReg, int16_t iOptionIndex) const;
  bool IsValidOptionValue(int16_t iModbusReg, int32_t lOptionValue) const;
  // True when the text is the default form ("5 (text)") of an applicable option.
  bool IsValidOptionString(int16_t iModbusReg, const QString& strOptionString) const;
  // The entries of an option list: the texts of the applicable options; one
  // empty entry for a register outside the map.
  QStringList OptionStrings(int16_t iModbusReg) const;
  // Clears the combo box and adds OptionStrings; nothing is selected.
  void FillOptionCombo(QComboBox* cmbToFill, int16_t iModbusReg) const;

  // Register lookups: the live register of an output or alarm variable code,
  // the register that holds a units option, the text of a units type.
  static int16_t RegisterFromAOUTVariable(int16_t iOptionIndex);
  static int16_t RegisterFromUserAlarmVariable(int16_t iOptionIndex);
  int16_t RegisterFromUnitsType(uint8_t byUnitsType);
  QString UnitsStringFromType(uint8_t byUnitsType);
  // === end of register access and option lists ===

 private:
  // The availability bit of the connected unit, from its unit type.
  uint8_t CurrentAvailabilityMask() const;
  bool AppliesToCurrentUnit(uint8_t byAvailability) const {
    return (byAvailability & CurrentAvailabilityMask()) != 0;
  }
  static bool InMap(int iModbusReg) { return iModbusReg >= 0 && iModbusReg < kRegisterCount; }

  // The file reader (DatabaseReader.cpp). A line that cannot be interpreted
  // raises a failure that ImportDatabase turns into its log line.
  // True when the line stored a register of the map.
  bool ParseDatabaseLine(const QString& strLine);
  void ParseDefinition(QString& rest);
  bool ParseLocation(QString& rest);
  void ParseOption(QString& rest);
  void ResetDefinedConstants();
  void GrowDefinedConstants();
  void AddDefinedConstant(const QString& strName, int16_t iValue);
  int16_t LookupDefinedConstant(const QString& strName);
  int16_t EvaluateAvailabilityExpression(QString strExpression);
  // An expression without parentheses, operators left to right.
  int16_t EvaluateFlatExpression(const QString& strExpression);

  std::array<RegisterLocation, kRegisterCount> Locations_{};
  std::array<RegisterOptionList, kRegisterCount> OptionLists_{};
  bool bSimMode_ = false;
  bool bAOUT2PWMsValid_ = false;
  std::vector<QString> DefinitionNames_;
  std::vector<int16_t> DefinitionValues_;
  QHash<QString, int16_t> DefinitionIndex_;  // first value of each name
  int16_t DefinitionCount_ = 0;
  int16_t DefinitionCapacity_ = 0;
};
