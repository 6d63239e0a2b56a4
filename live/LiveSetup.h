#pragma once
// The decisions of the live log set-up window.
#include <QChar>
#include <QString>

// The record interval as the box shows it after editing: the whole number
// the text holds, limited to 1 to 3600 ("" gives 1, "9999" gives 3600).
QString ClampLogInterval(const QString& text);

// Keys of the interval box: digits and Backspace pass, all others are swallowed.
QChar LogIntervalKey(QChar key);

// The file name box left with a name in it: ".TXT" added when the name has no
// ".", then the file tried for reading (an existing one) or created and
// removed again. False after the file-check message when that fails; the name
// keeps its added extension either way.
bool CheckLogFileName(QString& name);
