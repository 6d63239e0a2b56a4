#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class DesktopOpener : public ShellOpener {
 public:
  // A bare "www." address becomes a web address, as the desktop shell reads it.
  bool Open(const QString& target) override { return QDesktopServices::openUrl(QUrl::fromUserInput(target)); }
};

DesktopOpener gDesktop;
ShellOpener* gOpener = &gDesktop;

}  // namespace

bool Shell::Open(const QString& target) { return gOpener->Open(target); }

void Shell::SetOpener(ShellOpener* opener) { gOpener = opener ? opener : &gDesktop; }
