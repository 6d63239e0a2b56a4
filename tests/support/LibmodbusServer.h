#pragma once
// A libmodbus RTU server (16-bit holding registers, slave 1) on the far end of
// a pseudo-terminal: a Modbus peer we did not write, for checking our frames.
#include <QString>
#include <cstdint>
#include <thread>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

class LibmodbusServer {
 public:
  static constexpr int kWords = 1024;

  LibmodbusServer();
  ~LibmodbusServer();
  LibmodbusServer(const LibmodbusServer&) = delete;
  LibmodbusServer& operator=(const LibmodbusServer&) = delete;

  bool IsRunning() const { return thread_.joinable(); }
  QString PortPath() const { return portPath_; }
  // The server's 16-bit holding registers (set before requests are made).
  uint16_t* Words();

 private:
  void Serve();

  int masterFd_ = -1;
  int slaveFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  QString portPath_;
  modbus_t* ctx_ = nullptr;
  modbus_mapping_t* mapping_ = nullptr;
  std::thread thread_;
};
