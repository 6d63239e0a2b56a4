#pragma once
#include <QString>

// Hands a web address or a "mailto:" target to the desktop, which opens it
// in the user's browser or mail program. Tests install an opener that
// records the targets instead.
class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // False when the desktop has no program for the target.
  virtual bool Open(const QString& target) = 0;
};

namespace Shell {

// The result says whether a program took the target; callers may ignore it.
bool Open(const QString& target);

// nullptr restores the desktop. The caller keeps ownership.
void SetOpener(ShellOpener* opener);

}  // namespace Shell
