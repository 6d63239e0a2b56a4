/*
 * Runs the fixed-column rewrite of a log with the hourglass and the wait window shown, then hides
 * them and reports a failure in one message box.
 */
#include "live/NotepadConversion.h"

#include <QCoreApplication>

#include "live/NotepadFormat.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "windows/FrmPleaseWait.h"
#include "windows/Windows.h"

namespace {
constexpr int kWaitHeightTwips = 1980;
}

void ConvertLogToNotepadFormat(const QString& file) {
  Cursor::SetHourglass();
  FrmPleaseWait& wait = Window<FrmPleaseWait>();
  wait.SetMessage(
      QStringLiteral(
          "Please wait while Varnel converts to Notepad format (this may take some time if the file is very long)."),
      kWaitHeightTwips);
  wait.show();
  wait.repaint();
  // Lets the wait window paint before the rewrite, which blocks the event loop until it returns.
  QCoreApplication::processEvents();

  const bool done = RewriteLogInFixedColumns(file);

  if (FrmPleaseWait* w = ExistingWindow<FrmPleaseWait>()) w->hide();
  Cursor::SetDefault();
  if (!done)
    Dialogs::MsgBox(QStringLiteral("The log file ") + file +
                        QStringLiteral(" could not be rewritten in Notepad format. It has been left as it was."),
                    Msg::Exclamation, QStringLiteral("File Error"));
}
