#include "configuration/FloatEntry.h"

#include "base/Conversions.h"
#include "base/Globals.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"

QChar FloatEntryKey(QChar key) {
  if (key == QLatin1Char('e')) key = QLatin1Char('E');
  if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8) || QStringLiteral("+-.,E").contains(key)) return key;
  return {};
}

FloatEntry AcceptFloatEntry(const QString& text, int16_t formatCode) {
  FloatEntry entry;
  if (text.isEmpty()) {
    Dialogs::MsgBox(QStringLiteral("You must supply a value."), Msg::Exclamation | Msg::OKOnly,
                    QStringLiteral("General Error"));
    gEntryHandled = true;
    return entry;
  }
  if (!IsLocalNumeric(text)) {
    Dialogs::MsgBox(QStringLiteral("Value must be a valid float."), Msg::Exclamation | Msg::OKOnly,
                    QStringLiteral("Format Error"));
    gEntryHandled = true;
    return entry;
  }
  entry.accepted = true;
  entry.text = FormatNumberByCode(Auxlib::IntlVal(text), formatCode);
  entry.value = Auxlib::IntlVal(entry.text);
  return entry;
}

bool FocusLossCommits(bool userEdited) {
  if (gEntryHandled) {
    gEntryHandled = false;
    return false;
  }
  return userEdited;
}
