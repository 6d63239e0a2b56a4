/*
 * Holds the single record of the connected unit. Each setter stores its fact and emits Changed,
 * and some also emit a narrower signal. The responder selection is kept either inside the list or
 * at -1. TypeProbe overrides the reported type for its own lifetime and then restores it. Reset
 * returns every field to its start value without emitting anything.
 */
#include "device/ConnectedUnit.h"

ConnectedUnit& gConnectedUnit() {
  static ConnectedUnit instance;
  return instance;
}

void ConnectedUnit::SetPort(int16_t number, const QString& devicePath) {
  portNumber_ = number;
  devicePath_ = devicePath;
  emit Changed();
}

QString ConnectedUnit::SelectedResponder() const {
  // A selection of -1, or one past the list's end, reads as empty text.
  return selected_ >= 0 && selected_ < responders_.size() ? responders_[selected_] : QString();
}

void ConnectedUnit::ClearResponders() {
  responders_.clear();
  selected_ = -1;
  emit RespondersChanged();
  emit Changed();
}

void ConnectedUnit::AddResponder(const QString& entry) {
  responders_ << entry;
  // Only the first entry added while nothing is selected becomes selected; later entries leave the
  // selection alone.
  if (selected_ < 0) selected_ = 0;
  emit RespondersChanged();
  emit Changed();
}

void ConnectedUnit::SelectResponder(int index) {
  // An out-of-range index clears the selection to -1. Re-selecting the current entry returns
  // early, so listeners are not told twice.
  const int wanted = index >= 0 && index < responders_.size() ? index : -1;
  if (wanted == selected_) return;
  selected_ = wanted;
  emit RespondersChanged();
  emit Changed();
}

void ConnectedUnit::ReplaceSelectedResponder(const QString& entry) {
  if (selected_ >= 0) responders_.removeAt(selected_);
  responders_ << entry;
  // For example, list {"1","5"} with "1" selected, replaced by "5", becomes {"5","5"} with index 1
  // selected.
  selected_ = static_cast<int>(responders_.lastIndexOf(entry));
  emit RespondersChanged();
  emit Changed();
}

QString ConnectedUnit::SlaveAddressText() const { return slave_ ? QString::number(*slave_) : QString(); }

QString ConnectedUnit::SerialNumberText() const { return serial_ ? QString::number(*serial_) : QString(); }

void ConnectedUnit::ShowSlaveAddress(int16_t address) {
  slave_ = address;
  emit SlaveAddressShown();
  emit Changed();
}

void ConnectedUnit::ShowSerialNumber(int32_t serial) {
  serial_ = serial;
  emit SerialNumberShown();
  emit Changed();
}

bool ConnectedUnit::OffersViscosityReferral() const {
  return viscometer_ && UnitType() != kUnitVS31Dynamic && UnitType() != kUnitVS31Lenvara;
}

void ConnectedUnit::Identify() {
  identified_ = true;
  emit IdentificationShown();
  emit Changed();
}

void ConnectedUnit::Forget() {
  identified_ = false;
  emit IdentificationShown();
  emit Changed();
}

void ConnectedUnit::SetUnitType(int32_t unitType) {
  unitType_ = unitType;
  // The flags come from the argument, not from UnitType(), so a live TypeProbe cannot colour them.
  viscometer_ = unitType >= kUnitVS31Dynamic && unitType <= kUnitVS31Quellmont;
  veltrix_ = unitType != kUnitNone && unitType != kUnitLegacy;
  emit Changed();
}

void ConnectedUnit::SetSoftwareVersion(int16_t version) {
  softwareVersion_ = version;
  emit Changed();
}

void ConnectedUnit::SetHARTBoard(bool fitted) {
  hartBoard_ = fitted;
  emit Changed();
}

void ConnectedUnit::SetSecondOutputTables(bool valid) {
  secondOutputTables_ = valid;
  emit Changed();
}

// The saved value is the previous override, so nested probes unwind correctly when destroyed in
// reverse order.
ConnectedUnit::TypeProbe::TypeProbe(ConnectedUnit& unit, int32_t probeType) : unit_(unit), saved_(unit.probeType_) {
  unit_.probeType_ = probeType;
}

ConnectedUnit::TypeProbe::~TypeProbe() { unit_.probeType_ = saved_; }

void ConnectedUnit::Reset() {
  portNumber_ = 0;
  devicePath_.clear();
  responders_.clear();
  selected_ = -1;
  slave_.reset();
  serial_.reset();
  unitType_ = kUnitTR21Standard;
  probeType_.reset();
  viscometer_ = veltrix_ = false;
  softwareVersion_ = 0;
  hartBoard_ = secondOutputTables_ = identified_ = false;
}
