#include <cstdint>

// Version 4.00: older than the program accepts.
extern "C" __attribute__((visibility("default"))) int32_t GetAUXLIBver() { return 0x400; }
