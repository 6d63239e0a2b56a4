#pragma once
// A unit for the calibration routines: registers in a map, reads and writes
// of chosen registers failing, chosen registers unsupported (the others as the
// register database says), and every access recorded with the time of day.
#include <QVariant>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "calibration/UnitRegisters.h"
#include "platform/Clock.h"

class FakeUnit : public UnitRegisters {
 public:
  struct Access {
    bool write = false;
    int16_t reg = 0;
    QVariant value;   // written, or read
    double time = 0;  // Clock::Timer() at the access
    bool pastPool = false;  // a read that asked the unit itself
  };

  FakeUnit() { Calibration::SetUnit(this); }
  ~FakeUnit() override { Calibration::SetUnit(nullptr); }

  QVariant GetValue(int16_t reg, bool pastPool = false) override {
    QVariant value;
    if (!failingReads.count(reg)) {
      const auto found = registers.find(reg);
      if (found != registers.end()) value = found->second;
    }
    log.push_back({false, reg, value, Clock::Timer(), pastPool});
    return value;
  }
  bool SetValue(int16_t reg, const QVariant& value) override {
    log.push_back({true, reg, value, Clock::Timer()});
    if (failingWrites.count(reg)) return false;
    registers[reg] = value;
    if (afterWrite) afterWrite(reg, value);
    return true;
  }
  bool IsSupportedRegister(int16_t reg) override {
    if (supported.count(reg)) return true;
    return !unsupported.count(reg) && UnitRegisters::IsSupportedRegister(reg);
  }
  int16_t SelectedSlaveAddress() override {
    ++addressQueries;
    return address;
  }

  void Set(int16_t reg, double value) { registers[reg] = value; }
  void SetBits(int16_t value) { registers[22] = QVariant::fromValue<int32_t>(value); }
  int Bits() const { return registers.at(22).toInt(); }

  std::vector<Access> Writes() const {
    std::vector<Access> out;
    for (const Access& a : log)
      if (a.write) out.push_back(a);
    return out;
  }
  std::vector<int16_t> WrittenRegisters() const {
    std::vector<int16_t> out;
    for (const Access& a : log)
      if (a.write) out.push_back(a.reg);
    return out;
  }
  std::vector<int16_t> ReadRegisters() const {
    std::vector<int16_t> out;
    for (const Access& a : log)
      if (!a.write) out.push_back(a.reg);
    return out;
  }

  std::map<int16_t, QVariant> registers;
  std::set<int16_t> failingReads;
  std::set<int16_t> failingWrites;  // logged, not stored, answered False
  std::set<int16_t> unsupported;
  std::set<int16_t> supported;  // whatever the register database says
  std::vector<Access> log;
  std::function<void(int16_t, const QVariant&)> afterWrite;
  int16_t address = 1;
  int addressQueries = 0;
};
