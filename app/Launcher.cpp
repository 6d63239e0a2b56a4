/*
 * Builds the main window's launcher from the kLayout table: for each row a shadow label, a
 * clickable picture and a caption label placed on the host in twips, with Qt connections that
 * route their pointer signals to the hover, press and release handlers. Hover state lives in the
 * pictures' pixmaps, the single labelHighlighted_ flag and the statusText signal, and a mouse move
 * over the bare host, seen by the event filter, returns all of it to normal. Clicks on any
 * picture, or on a caption other than the exit one, emit command with the row's LauncherCommand.
 */
#include "app/HoverLook.h"
#include "app/Launcher.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include "platform/ClickableLabel.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "windows/ImageStore.h"

const QString Launcher::kNoStatusText = QStringLiteral("   ");

namespace {

// One row per launcher item, its place and size in twips. labelLeft and labelTop are the caption's
// design position, which BuildItems may move left for a right-aligned caption. rightAligned also
// picks the caption's text alignment.
struct Layout {
  LauncherCommand command;
  const char* picture;
  int left, top, width, height;  // twips
  const char* label;
  const char* caption;
  int labelLeft, labelTop;
  bool rightAligned;
  const char* hoverText;
};

// BuildItems reads this table by index for each of the seven entries of items_, so it must hold at
// least that many rows.
const Layout kLayout[] = {
    {LauncherCommand::Communications, "picCommunications", 3840, 120, 960, 960, "LblCommsSetup",
     "Communications Setup", 5040, 360, false, "Opens a channel and detects attached boards"},
    {LauncherCommand::BoardConfiguration, "picBoardConfiguration", 7800, 1200, 960, 960, "LblBoardCfg",
     "Board Configuration", 5640, 1560, true, "Configures the main parts of the board's functionality"},
    {LauncherCommand::DataLogging, "picDataLogging", 3840, 2280, 960, 960, "LblDataLogging", "Data Logging", 5040,
     2640, false, "Displays live values and logs them to file"},
    {LauncherCommand::RegisterDumpLoad, "picRegisterDumpLoad", 7800, 3360, 960, 960, "LblRegDumpLoad",
     "Register Dump/Load", 5520, 3720, true, "Saves the board's configuration to file, or vice versa"},
    {LauncherCommand::TransducerDetails, "picTransducerDetails", 3840, 4440, 960, 960, "LblDetails",
     "Transducer Details", 5040, 4800, false, "Gives a summary of the transducer's features"},
    {LauncherCommand::Diagnostics, "picDiagnostics", 7800, 5520, 960, 960, "LblDiagnostics", "Diagnostics", 6480,
     5880, true, "Provides status information and calculation verification"},
    {LauncherCommand::Exit, "picExit", 720, 0, 960, 480, "lblExitVarnel", "Exit Varnel", 1920, 120, true,
     "Exits the program"},
};

// Moves a shadow down and right of its picture by this much; at 15 twips per pixel that is 8
// pixels.
constexpr int kShadowOffsetTwips = 120;
// Three twips is a fifth of a pixel; a pressed picture moves by the smallest
// step the screen can show.
constexpr int kPressOffsetPixels = 1;
// Gap kept between a right-aligned caption and its picture when the caption's
// text is wider than its design space.
constexpr int kCaptionGapPixels = 8;

}  // namespace

// Mouse tracking makes the host send moves with no button held, which the filter turns into a
// reset. BuildItems must come first: the reset gives the pictures their first pixmap and blanks
// the status text.
Launcher::Launcher(QWidget* host) : QObject(host), host_(host) {
  host_->setMouseTracking(true);
  host_->installEventFilter(this);
  BuildItems(host);
  ResetLauncherHover();
}

void Launcher::BuildItems(QWidget* host) {
  const QFont captionFont = DesignedFont(9.75, true);
  // The lambdas below capture `item` by reference. That holds because items_ is a fixed array
  // member, and the connections use `this` as context, so they end with the Launcher.
  for (size_t i = 0; i < items_.size(); ++i) {
    const Layout& l = kLayout[i];
    Item& item = items_[i];
    item.command = l.command;
    item.pictureName = l.picture;
    item.hoverText = l.hoverText;
    const bool exit = IsExit(item);

    // Shadows lie behind their pictures and have no behaviour: the pointer
    // over them neither lights anything up nor reaches the window.
    item.shadow = new QLabel(host);
    item.shadow->setObjectName(QString(l.picture) + "Shadow");
    item.shadow->setPixmap(ImageStore::Shadow(exit));
    item.shadow->setGeometry(Twips::Rect(l.left + kShadowOffsetTwips, l.top + kShadowOffsetTwips, l.width, l.height));
    item.shadow->setAttribute(Qt::WA_NoMousePropagation);

    item.picture = new ClickableLabel(host);
    item.picture->setObjectName(l.picture);
    item.picture->setGeometry(Twips::Rect(l.left, l.top, l.width, l.height));
    item.picture->setFocusPolicy(Qt::NoFocus);
    item.picture->setCursor(Qt::PointingHandCursor);

    item.label = new ClickableLabel(l.caption, host);
    item.label->setObjectName(l.label);
    item.label->setFont(captionFont);
    item.label->setAlignment((l.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    item.label->setCursor(Qt::PointingHandCursor);
    SetHoverLook(item.label, false);
    item.label->adjustSize();
    // Twips example: Board Configuration's picture at 7800 twips sits at x 520, so the limit is
    // 512. Its caption starts at 5640 twips, x 376. A caption 150 pixels wide would end at 526, so
    // it moves to x 362 and ends 8 pixels before the picture.
    QPoint at = Twips::Point(l.labelLeft, l.labelTop);
    if (l.rightAligned && !exit) {
      const int limit = item.picture->x() - kCaptionGapPixels;
      if (at.x() + item.label->width() > limit) at.setX(limit - item.label->width());
    }
    item.label->move(at);

    if (exit) {
      item.shadow->hide();
      item.picture->hide();
      item.label->hide();
    }

    // Only the picture's clicked signal runs the command; pressed and released just move the
    // picture.
    connect(item.picture, &ClickableLabel::clicked, this, [this, &item] { emit command(item.command); });
    // A double click runs the command once: its first click has run it
    // already, and a second run would repeat the command's device writes.
    connect(item.picture, &ClickableLabel::pressed, this, [this, &item] { PicturePressed(item); });
    connect(item.picture, &ClickableLabel::released, this, [this, &item] { PictureReleased(item); });
    connect(item.picture, &ClickableLabel::mouseMoved, this, [this, &item] { PictureHover(item); });
    connect(item.label, &ClickableLabel::mouseMoved, this, [this, &item] { LabelHover(item); });
    // The exit caption gets hover handling but no click, so only its hidden picture could emit
    // Exit.
    if (!exit) connect(item.label, &ClickableLabel::clicked, this, [this, &item] { emit command(item.command); });
  }
  // Pictures in front of every shadow.
  for (Item& item : items_) item.picture->raise();
}

// Returns the base result, so the host still receives every move it filters.
bool Launcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::MouseMove) ResetLauncherHover();
  return QObject::eventFilter(watched, event);
}

// Captions are restyled only when the flag says one was lit, so the many host moves do not restyle
// all labels each time. The exit caption is skipped.
void Launcher::ResetLauncherHover() {
  emit statusText(kNoStatusText);
  for (Item& item : items_) item.picture->setPixmap(ImageStore::LauncherImage(item.pictureName, ImageStore::kNormal));
  if (labelHighlighted_) {
    for (Item& item : items_)
      if (!IsExit(item)) SetHoverLook(item.label, false);
    labelHighlighted_ = false;
  }
}

void Launcher::PictureHover(Item& item) {
  emit statusText(item.hoverText);
  item.picture->setPixmap(ImageStore::LauncherImage(item.pictureName, ImageStore::kHover));
  // Moving onto a picture from its own caption unlights that caption.
  if (!IsExit(item) && labelHighlighted_) {
    SetHoverLook(item.label, false);
    labelHighlighted_ = false;
  }
}

// For the exit item, only the picture's image is reset.
void Launcher::LabelHover(Item& item) {
  if (IsExit(item)) {
    item.picture->setPixmap(ImageStore::LauncherImage(item.pictureName, ImageStore::kNormal));
    return;
  }
  emit statusText(item.hoverText);
  // The picture goes back to normal while its caption is lit, so only one of the pair looks
  // active.
  item.picture->setPixmap(ImageStore::LauncherImage(item.pictureName, ImageStore::kNormal));
  if (!labelHighlighted_) {
    SetHoverLook(item.label, true);
    labelHighlighted_ = true;
  }
}

void Launcher::PicturePressed(Item& item) {
  // The position before the move is kept so that release can put the picture back exactly.
  saved_ = item.picture->pos();
  item.picture->move(saved_ + QPoint(kPressOffsetPixels, kPressOffsetPixels));
}

void Launcher::PictureReleased(Item& item) {
  // A release with no recorded press, such as a second release, changes nothing. Clearing saved_
  // afterwards makes SavedPosition report (-999, -999) again.
  if (saved_.x() == kNoPress || saved_.y() == kNoPress) return;
  item.picture->move(saved_);
  saved_ = QPoint(kNoPress, kNoPress);
}
