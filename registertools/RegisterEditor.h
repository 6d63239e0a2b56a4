#pragma once
// The decisions and device traffic of the register editor, without its
// widgets: the register list and its search, the data-type text, and the
// read and write requests with their lamps, pauses and follow-ups.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace RegisterEditor {

// Lamp indexes.
inline constexpr int kRedLamp = 0;
inline constexpr int kYellowLamp = 1;
inline constexpr int kGreenLamp = 2;

// "5 - description" for every register the connected unit supports, ascending.
QStringList RegisterListEntries();

// The register a register-box text names: not empty, digits only, a
// supported register. Never a conversion error.
std::optional<int16_t> RegisterOfText(const QString& registerText);

// The data-type text of the register the box names ("Option [read-only]"),
// or nullopt when the box names no supported register (the text stays).
std::optional<QString> DataTypeText(const QString& registerText);

// What a request needs of the window.
struct Seams {
  // Lights or puts out a lamp and repaints it at once.
  std::function<void(int lamp, bool lit)> setLamp;
  // The board-reset notice (message, title); returns when closed or after 10 s.
  std::function<void(const QString& message, const QString& title)> showNotice;
  // True while the board-reset notice runs: the window refuses new requests.
  std::function<void(bool resetting)> boardResetting;
};

// What the value box shows after a successful read.
struct ValueBox {
  QString text;
  QStringList entries;
};

// The read request (also the read-back of a write). The value box to show,
// or nullopt when the request was refused or failed (its message shown, red lit).
std::optional<ValueBox> Read(const QString& registerText, const Seams& seams);

// The write request with its follow-ups and read-back. The value box to show
// after the read-back, or nullopt when nothing is to change in the box.
std::optional<ValueBox> Write(const QString& registerText, const QString& valueText, const Seams& seams);

// --- The register list's search --------------------------------------------

// The entry found for a search text by prefixes of 8 characters down to 1,
// through 512 positions from `start` (wrapping 511 to 0), forward or
// backward; positions beyond the list never match. -1 when none.
int Search(const QStringList& entries, const QString& searchText, int start, bool forward = true);

// The highlight after a typed search (from the highlighted entry; 511 when
// none): the found entry, else the highlight unchanged.
int SearchTyped(const QStringList& entries, const QString& searchText, int highlighted);
// Page Down / Page Up: the next / previous entry that holds the search text,
// ending with the highlighted one; the highlight unchanged when none.
int SearchNext(const QStringList& entries, const QString& searchText, int highlighted, bool forward);
// Up and Down by `step` (1, or 8 with Shift), wrapping round the list; the
// highlight -1 counts as position -1. -1 for an empty list.
int MoveHighlight(int highlighted, int count, int step);

// The register-box text taking an entry gives: its first word when that is a
// number not below zero, else "" (also for no entry).
QString RegisterOfEntry(const QString& entryText);

// The entry of the register a register-box text names; -1 when it names none
// of the list.
int EntryOfRegister(const QStringList& entries, const QString& registerText);

}  // namespace RegisterEditor
