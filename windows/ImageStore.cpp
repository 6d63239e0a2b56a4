#include "windows/ImageStore.h"

#include <QHash>
#include <QImage>

#include "platform/forms/ActivityFrames.h"

// The resources live in a static library, so the linker would drop them
// unless something registers them explicitly.
static void registerImages() { Q_INIT_RESOURCE(images); }

namespace {

QPixmap load(const QString& file) {
  static const bool registered = (registerImages(), true);
  (void)registered;
  // Images, not pixmaps, outlive the application object safely at exit.
  static QHash<QString, QImage> cache;
  auto it = cache.find(file);
  if (it == cache.end()) it = cache.insert(file, QImage(":/images/" + file));
  return QPixmap::fromImage(*it);
}

}  // namespace

namespace ImageStore {

QPixmap LauncherImage(const QString& pictureName, int index) {
  static const QStringList names = {"picCommunications",   "picBoardConfiguration", "picDataLogging",
                                    "picRegisterDumpLoad", "picTransducerDetails",  "picDiagnostics",
                                    "picExit"};
  if (!names.contains(pictureName) || (index != kNormal && index != kHover)) return {};
  return load(QString("%1_%2.png").arg(pictureName).arg(index));
}

QPixmap Shadow(bool exitPicture) { return load(exitPicture ? "shadowExit.png" : "shadow.png"); }
QPixmap Background() { return load("background.png"); }
QPixmap Logo() { return load("logo.png"); }
QPixmap Icon() { return load("icon.png"); }
QPixmap PicMoonPhase(int index) { return ActivityFrames::Frame(index); }

}  // namespace ImageStore
