#pragma once
#include <QPixmap>
#include <QString>

// The program's pictures, kept as resources: for each launcher picture a
// normal image (index 0) and a highlighted image (index 1) under the
// picture's own name, the shadows, the main window's background, the About
// logo, the window icon and the activity frames.
namespace ImageStore {

constexpr int kNormal = 0;
constexpr int kHover = 1;

// A null pixmap for an unknown name or index.
QPixmap LauncherImage(const QString& pictureName, int index);
QPixmap Shadow(bool exitPicture);
QPixmap Background();
QPixmap Logo();
QPixmap Icon();
// Frame 0 to 5 of the live views' activity picture (FrmIcons.PicMoonPhase).
QPixmap PicMoonPhase(int index);

}  // namespace ImageStore
