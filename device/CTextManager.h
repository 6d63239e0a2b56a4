#pragma once

// Placeholder until this service is built out.
class CTextManager {
 public:
  bool Init() { return true; }
};
