#pragma once
// The formatted configuration summary of a full register dump: thirteen
// sections of label and value cells that show how the connected unit is set
// up, each fitted to its unit type, family and software version. Written
// into the dump file that the text manager (gTextManager) holds open.
#include <QString>

#include "registertools/RegisterGroups.h"

// The slave address and serial number as the dump window shows them; the
// identity section of a dynamic viscometer takes them from there.
struct SummaryLabels {
  QString slave;
  QString serial;
};

// The thirteen sections in order, one progress step after each; the cancel
// test runs before the second to the twelfth. A section that cannot read a
// register its rows depend on ends the summary there, its unfinished row
// ended so the raw part starts on a line of its own.
void DumpConfigurationSummary(const DumpProgress& progress, const SummaryLabels& labels);

// The section writers. Each returns false when a register that decides what
// it writes (49, 27, 6 or 403) gives no value: the summary ends there, and
// the dump names the register with those of its ??? cells.
bool DumpSummaryIdentity(const SummaryLabels& labels);
bool DumpSummaryCoefficients();
bool DumpSummaryAnalogueOutputs();
bool DumpSummaryAlarms();
bool DumpSummaryTemperature();
bool DumpSummaryPressure();
bool DumpSummaryLineDensity();
bool DumpSummaryReferredDensity();
bool DumpSummarySpecialFunction();
bool DumpSummaryLineViscosity();
bool DumpSummaryReferredViscosity();
bool DumpSummaryIgnitionIndexes();
bool DumpSummaryTransducerFactors();
