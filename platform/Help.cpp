/*
 * Sends WinHelp-style calls to a replaceable backend. The default backend keeps a single
 * QTextBrowser, tracked by a QPointer that empties when the window deletes itself on close. It
 * loads the page that PageFor derives from the help file name.
 */
#include "platform/Help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/forms/Placement.h"

namespace Help {
namespace {

QPointer<QTextBrowser>& viewer() {
  static QPointer<QTextBrowser> v;
  return v;
}

class ViewerBackend : public Backend {
 public:
  bool WinHelp(QWidget* owner, const QString& helpFile, int command, unsigned long) override {
    switch (command) {
      case HELP_CONTENTS:
        return showContents(owner, helpFile);
      case HELP_QUIT:
        if (viewer()) viewer()->close();
        return true;
      // Other commands are ignored and return false; the data argument is never read.
      default:
        return false;
    }
  }

 private:
  static bool showContents(QWidget* owner, const QString& helpFile) {
    // The viewer is a window of its own, so that it neither blocks nor
    // follows the window that asked for it; it opens over that window.
    if (!viewer()) {
      auto* v = new QTextBrowser;
      v->setObjectName(QStringLiteral("HelpViewer"));
      v->setAttribute(Qt::WA_DeleteOnClose);
      v->setOpenExternalLinks(true);
      v->setWindowTitle(QStringLiteral("Varnel Help"));
      v->resize(640, 520);
      CentreOver(v, owner);  // kept on the owner's screen
      viewer() = v;
    }
    const QString page = PageFor(helpFile);
    const bool found = QFileInfo::exists(page);
    if (found)
      viewer()->setSource(QUrl::fromLocalFile(page));
    else
      viewer()->setPlainText(QStringLiteral("The help file %1 cannot be found.").arg(helpFile));
    viewer()->show();
    viewer()->raise();
    viewer()->activateWindow();
    // A missing page still shows the viewer, with a message, but returns false.
    return found;
  }
};

Backend* realBackend() {
  static ViewerBackend real;
  return &real;
}

Backend*& backend() {
  static Backend* current = realBackend();
  return current;
}

}  // namespace

bool WinHelp(QWidget* owner, const QString& helpFile, int command, unsigned long data) {
  return backend()->WinHelp(owner, helpFile, command, data);
}

QString PageFor(const QString& helpFile) {
  const QFileInfo info(helpFile);
  // completeBaseName keeps everything before the last dot, so "docs/A.B.HLP" gives
  // "docs/a.b-help.html".
  return info.dir().filePath(info.completeBaseName().toLower() + QStringLiteral("-help.html"));
}

QTextBrowser* Viewer() { return viewer().data(); }

// nullptr restores the built-in viewer backend.
void SetBackend(Backend* b) { backend() = b ? b : realBackend(); }

}  // namespace Help
