#pragma once
// Lookups over the built-in option lists and fixed units texts, and the
// selection of a combo-box item by its text.
#include <QString>
#include <QVariant>
#include <cstdint>

class QComboBox;

// The units label of a live-display quantity: the option text of a units
// register (code 0 or more) or a fixed text (-1..-16); "NONE" in any case
// becomes a single blank; empty while the live display is loading.
QString UnitsStringFromQuantity(int16_t iQuantity);

// Position (0, 1, ...) of the first value of the register's built-in list
// that equals the value as a number; -1 when none, for a null value, or when
// the register has no list.
int16_t OptionPositionFromValue(const QVariant& varValue, int16_t iModbusReg);

// Position of the last value field equal to the text as written ("8*"); -1
// when none or when the register has no list.
int32_t OptionPositionFromValueText(int16_t iModbusReg, const QString& strValueText);

// The value field at a position as a whole number ("&H" accepted); -1 past
// the end of the list, for a value field that is not a whole number, or when
// the register has no list.
int32_t OptionValueFromPosition(int16_t iModbusReg, int16_t iPosition);

// Selects the last item whose text equals the text, else item 0. Unless
// bKeepEvents is set, the combo box's handlers see the code-change flag of
// gSuppressEvents while the selection changes.
void SelectComboItemByText(QComboBox* cmb, const QString& strText, bool bKeepEvents);
