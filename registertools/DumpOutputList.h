#pragma once
// The decisions of the dump output list window, without its widgets: which
// dump groups the connected unit offers, moving entries between the two
// lists, and the single-register entries.
#include <QList>
#include <QString>
#include <QStringList>

namespace DumpOutputList {

// The dump groups that apply to the connected unit, in the order offered.
// Reads register 49 (software type): a unit without a readable one is
// offered both density referral groups.
QStringList GroupsForUnit();

// Entries whose first 8 characters are "Register" are single registers.
bool IsRegisterEntry(const QString& entry);

// Appends the selected rows of `from` to the end of `to`, in their order,
// and removes them from `from`. Single-register entries are dropped instead
// of moved when `dropRegisters` is set (they never go back to the groups).
// True when anything moved or was dropped.
bool MoveSelected(QStringList& from, const QList<int>& selectedRows, QStringList& to, bool dropRegisters);

// What Add register does with the register box's text.
enum class AddRegister {
  Nothing,     // an empty box, or the entry is already in the list
  RangeError,  // below 0 or above 511: the range message
  Add,         // append "Register " and the text
};
AddRegister CheckRegisterText(const QString& registerText, const QStringList& output);

// The entry of a register typed as `registerText` ("Register 05").
QString RegisterEntry(const QString& registerText);

}  // namespace DumpOutputList
