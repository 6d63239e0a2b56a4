#pragma once

// Placeholder until this service is built out.
class CCommsManager {
 public:
  bool Init() { return true; }
};
