#pragma once
// A named manual-reset event: the stand-in for a named Win32 event object.
// Names are resolved within the process: every holder of one name in this
// process shares one event, and nothing of it is shared with another program
// or outlives the process, so a run that ends abnormally leaves no waiter and
// no state behind. The event goes away when its last holder closes it.
#include <QString>
#include <cstdint>
#include <memory>

namespace com {

class NamedEvent {
 public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFF;
  enum class WaitResult { Signalled, TimedOut, Failed };

  // Creates the event, not signalled, or opens the existing one of that name
  // without changing its state.
  explicit NamedEvent(const QString& name);
  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  bool IsValid() const { return shared_ != nullptr; }
  void Set();
  void Reset();
  bool IsSet() const;
  // Waits until the event is signalled or `timeoutMs` passed; 0 tests it
  // once, kInfinite waits without limit. Does not reset the event.
  WaitResult Wait(uint32_t timeoutMs);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace com
