#pragma once
#include <QString>

// Who may change a file or folder, judged as ssh judges its own files: what
// another local user can write (or replace) must not steer the program.
namespace FileOwnership {

// A folder of the user's own that nobody else may enter: a real directory
// (not a link) owned by this user, without any group or other permission.
bool IsPrivateFolder(const QString& path);

// The reason another user could change the file or folder, or "" when none
// can: owned by someone other than this user or root, or writable by its
// group or by others. A path that does not exist gives "".
QString OthersMayWrite(const QString& path);

}  // namespace FileOwnership
