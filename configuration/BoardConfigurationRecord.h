#pragma once
// What the board configuration read found, without widgets: per window what
// its controls show, and the module state the read sets. Each window applies
// its own part (ApplyBoardConfiguration) in the order the read filled it. A
// field left empty was not reached, because a stop ended the read before it,
// or was not to be changed; applying it leaves the control as it was.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "configuration/OutputUnits.h"
#include "configuration/ProductReferral.h"
#include "configuration/SpecialFunction.h"

struct BoardConfigurationRecord {
  // The slave address and serial number along the top of the windows. The
  // board configuration window's own slave label is where the address came
  // from, so it is given only the serial number.
  QString slave;
  std::optional<QString> serial;

  // --- "Board Configuration" -----------------------------------------------
  enum class PulseOutput { None, Alarms, Frequency };
  enum class DensityReferral { None, Matrix, Api };
  struct Output {
    std::optional<QString> variable;     // LblOutVar
    std::optional<OutputUnitsView> units;  // units label and list, range boxes
    std::optional<ShownNumber> low;        // Txt4Val
    std::optional<ShownNumber> high;       // Txt20Val
  };
  struct BoardCfg {
    std::optional<QString> unitType;
    std::array<Output, 3> outputs;
    // The option selected; "Configure..." of the alarm coverage is open for
    // alarms only.
    std::optional<PulseOutput> pulseOutput;
    std::optional<QString> specialFunctionType;  // LblFNtype
    std::optional<ShownNumber> pressure;
    std::optional<QString> pressureUnits;
    std::optional<QString> averaging;
    std::optional<DensityReferral> densityReferral;
  } boardCfg;

  // --- "Alarms" --------------------------------------------------------------
  struct Coverage {
    bool general = false;
    std::array<bool, 3> outputs{};
    std::optional<bool> userRange;         // "User-defined range", when decided
    std::optional<bool> userRangeEnabled;  // the user-range row, when decided
  };
  struct Alarms {
    // The pulse output step: its mode set the user-range row (closed for the
    // frequency output; for alarms open when "User-defined range" is ticked).
    std::optional<bool> pulseAlarms;
    std::optional<QString> untriggeredLevel;  // LblState and the entry of CmbState
    std::optional<Coverage> coverage;
    std::optional<QString> userVariable;  // LblOutVar(3)
    std::optional<ShownNumber> userLow;   // Txt4Val(3)
    std::optional<ShownNumber> userHigh;  // Txt20Val(3)
  } alarms;

  // --- "Special Function Calculation" ---------------------------------------
  struct TypeList {
    QStringList items;
    std::optional<int> entry;  // selected quietly, as the unit's own type
  };
  struct SpecialFunction {
    std::optional<QString> type;  // LblFNtype
    std::optional<int16_t> inputsFor;  // the type whose inputs are open
    std::optional<QString> name;  // LblFNname
    std::optional<QuadraticUnits> units;
    std::array<std::optional<ShownNumber>, 4> parameters;  // A, B, C, d
    std::optional<ShownNumber> waterDensity;
    std::optional<ShownNumber> densityA;
    std::optional<ShownNumber> densityB;
    std::optional<TypeList> typeList;  // refilled after the density referral mode
  } specialFunction;

  // --- "API Referral" --------------------------------------------------------
  struct Reference {
    // The standard conditions the temperature names; none for a user
    // temperature, which the box then shows.
    std::optional<ProductReferral::Reference> standard;
    ShownNumber userTemperature;
  };
  struct Conditions {
    // Named by the reference temperature and pressure read again; none
    // clears a standard option.
    std::optional<ProductReferral::Reference> standard;
  };
  struct ApiReferral {
    std::optional<ShownNumber> k0;
    std::optional<ShownNumber> k1;
    bool productReached = false;  // the K0 and K1 boxes follow the list
    std::optional<int> product;   // the list entry, selected quietly
    std::optional<Reference> reference;
    std::optional<ShownNumber> secondReference;  // txtRefTemp2
    std::optional<Conditions> conditions;
  } apiReferral;

  // --- Module state ----------------------------------------------------------
  struct State {
    std::array<std::optional<int16_t>, 4> outputVariableCode;  // 3: the user alarm variable
    std::array<std::optional<int16_t>, 3> outputUnitsRegister;
    std::array<std::optional<int16_t>, 3> outputUnitsValue;
    std::optional<int16_t> alarmCoverage;
    std::optional<bool> alarmCoverageRead;
    std::optional<int16_t> specialFunctionType;
  } state;
};
