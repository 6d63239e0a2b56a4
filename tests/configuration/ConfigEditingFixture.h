#pragma once
// A unit on the simulated instrument, connected through the connection
// window, with its configuration windows fitted to it; the instrument's
// request record read back as the register writes it received.
#include <QApplication>
#include <QWidget>
#include <bit>
#include <ostream>
#include <vector>

#include "tests/app/GuardFixture.h"

// One write request: the register and its 32-bit content.
struct RegisterWrite {
  int reg;
  int32_t raw;
  bool operator==(const RegisterWrite&) const = default;
};

inline void PrintTo(const RegisterWrite& w, std::ostream* os) {
  *os << "register " << w.reg << " = " << w.raw << " (" << std::bit_cast<float>(w.raw) << ")";
}

class ConfigEditingTest : public GuardTest {
 protected:
  using Write = RegisterWrite;
  static Write Int(int reg, int32_t value) { return {reg, value}; }
  static Write Float(int reg, float value) { return {reg, std::bit_cast<int32_t>(value)}; }

  // Every function-16 request since the last ClearRequests, in order.
  std::vector<Write> Writes() const {
    std::vector<Write> writes;
    for (const QByteArray& r : sim.Requests()) {
      if (r.size() < 11 || uint8_t(r[1]) != 16) continue;
      const int reg = (uint8_t(r[2]) << 8) | uint8_t(r[3]);
      const auto raw = static_cast<int32_t>((uint32_t(uint8_t(r[7])) << 24) | (uint32_t(uint8_t(r[8])) << 16) |
                                            (uint32_t(uint8_t(r[9])) << 8) | uint32_t(uint8_t(r[10])));
      writes.push_back({reg, raw});
    }
    return writes;
  }

  void SetFloat(int reg, float value) { sim.SetRegister(1, reg, std::bit_cast<int32_t>(value)); }

  // The window shown and active, so that focus moves as a user's would.
  static void ShowActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QCoreApplication::processEvents();
  }
};

