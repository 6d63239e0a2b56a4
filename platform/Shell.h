#pragma once
#include <QString>

// Hands a web address or a "mailto:" target to the desktop, which opens it
// in the user's browser or mail program, and a file to the desktop's file
// opener, which opens it in the program for its type. Tests install an opener that
// records the targets instead.
class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // False when the desktop has no program for the target; for a file, when
  // the opener does not report that a program took it.
  virtual bool Open(const QString& target) = 0;
};

namespace Shell {

// The result says whether a program took the target; callers may ignore it.
bool Open(const QString& target);

// nullptr restores the desktop. The caller keeps ownership.
void SetOpener(ShellOpener* opener);

}  // namespace Shell
