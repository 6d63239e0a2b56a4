#pragma once
// The same requests sent through libmodbus, one after another, as a plain
// single-threaded client makes them: the time a client we did not write needs
// for the same transactions on the same line, to set beside ours.
#include <modbus/modbus.h>

#include <QByteArray>
#include <QString>
#include <vector>

#include "bench/BenchClocks.h"

// Wall seconds for `requests` (whole frames, CRC included) on `device`; a
// negative value when a transaction failed.
inline double LibmodbusReplaySeconds(const QString& device, const std::vector<QByteArray>& requests) {
  modbus_t* ctx = modbus_new_rtu(device.toLocal8Bit().constData(), 9600, 'N', 8, 2);
  if (!ctx || modbus_connect(ctx) != 0) {
    if (ctx) modbus_free(ctx);
    return -1;
  }
  modbus_set_response_timeout(ctx, 1, 0);
  uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
  bool failed = false;
  const double start = WallSeconds();
  for (const QByteArray& request : requests) {
    // libmodbus adds the CRC itself.
    const auto* raw = reinterpret_cast<const uint8_t*>(request.constData());
    if (modbus_send_raw_request(ctx, raw, static_cast<int>(request.size()) - 2) < 0 ||
        modbus_receive_confirmation(ctx, reply) < 0) {
      failed = true;
      break;
    }
  }
  const double seconds = WallSeconds() - start;
  modbus_close(ctx);
  modbus_free(ctx);
  return failed ? -1 : seconds;
}
