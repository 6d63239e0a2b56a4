#pragma once
// A named manual-reset event shared by every process of the same user session:
// the stand-in for a named Win32 event object. The session is the user with
// his configuration folder (Paths::ConfigFolder), so programs run with their
// own folder, as the tests do, do not share events with the user's. It lives
// in POSIX shared memory (a process-shared mutex, condition and flag) and goes
// away when the last holder closes it.
#include <QString>
#include <cstdint>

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

 private:
  struct Shared;
  QByteArray shmName_;
  Shared* shared_ = nullptr;
};

}  // namespace com
