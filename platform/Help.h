#pragma once
#include <QString>

class QTextBrowser;
class QWidget;

// The help service, shaped like the classic WinHelp call. A help file name
// such as "VARNEL.HLP" stands for the HTML page beside it whose name is the
// lower-case base name followed by "-help.html" ("varnel-help.html"); an
// in-program viewer shows that page.
namespace Help {

constexpr int HELP_QUIT = 2;
constexpr int HELP_CONTENTS = 3;

// HELP_CONTENTS opens the viewer at the start of the page (or brings it
// forward); HELP_QUIT closes it. True when the command was carried out.
bool WinHelp(QWidget* owner, const QString& helpFile, int command, unsigned long data = 0);

// The HTML page that stands in for a help file.
QString PageFor(const QString& helpFile);

// The open viewer, or nullptr.
QTextBrowser* Viewer();

// Tests install a backend that records the calls; nullptr restores the viewer.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool WinHelp(QWidget* owner, const QString& helpFile, int command, unsigned long data) = 0;
};
void SetBackend(Backend* backend);

}  // namespace Help
