#pragma once

// Placeholder until this service is built out.
class CDatabase {
 public:
  bool Init() { return true; }
};
