/*
 * Builds the "Graph Live" window: a fixed-size dialog whose plot picture draws the lines a
 * LiveGraph yields, with labels for the upper limit, lower limit and title, a choice between
 * percentage and offset limits with an entry box for each, and a choice of how many points fit
 * across. SetGraphScale recomputes the limits from the live display's form, which it reads through
 * the callback installed by SetLiveDisplayForm, together with the graphed slot gGraphSlot and
 * whether logging is running. PlotGraphValue adds a value to graph_ and repaints the picture at
 * once. The point count is shared through gGraphPoints: it is read at construction and written
 * when a point button is clicked.
 */
#include "live/FrmGraph.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "live/LiveDisplay.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/EntryFilter.h"
#include "platform/forms/OptionGroup.h"

namespace {

// Window, plot and label geometry in twips, the unit that Place and Twips::Size take.
constexpr int kClientWidth = 7920;
constexpr int kClientHeight = 3510;
constexpr int kPlotLeft = 1740;
constexpr int kPlotTop = 120;
constexpr int kPlotWidth = 6030;
constexpr int kPlotHeight = 2055;
constexpr int kLabelLeft = 60;
constexpr int kLabelWidth = 1620;
// The point counts the four buttons offer, by button id. At start the button whose count equals
// gGraphPoints is selected. A click stores that button's own label text back into gGraphPoints;
// for example, id 2 gives 100 points.
constexpr int kLimitsById[] = {400, 200, 100, 50};
// Ids of the two limit choices in limits_. SetGraphScale is in percent mode exactly when
// kByPercent is the selected id.
constexpr int kByPercent = 0;
constexpr int kByOffset = 1;

// A function-local static, so every FrmGraph shares one callback. It stays empty until
// SetLiveDisplayForm is called, and until then SetGraphScale works from a default-constructed
// form.
std::function<LiveDisplayForm()>& liveDisplayForm() {
  static std::function<LiveDisplayForm()> form;
  return form;
}

}  // namespace

// The picture keeps only a reference to the graph and reads its lines at every paint, so it always
// draws the graph's current state.
GraphPicture::GraphPicture(const LiveGraph& graph, QWidget* parent) : QWidget(parent), graph_(graph) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

// Clear schedules a deferred update, while Redraw repaints at once so that each plotted point
// appears before control returns. While cleared_ is set, a paint draws only the border.
void GraphPicture::Clear() {
  cleared_ = true;
  update();
}

void GraphPicture::Redraw() {
  cleared_ = false;
  repaint();
}

void GraphPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QColor(128, 128, 128));
  // Shrinking the rect by one pixel keeps the right and bottom edges of the border inside the
  // widget. The border is drawn even when the picture is cleared.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (cleared_) return;
  painter.setPen(QPen(Qt::black, 1));
  const std::vector<QLine> lines = graph_.Lines();
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

FrmGraph::FrmGraph(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmGraph"));
  setWindowTitle(QStringLiteral("Graph Live"));
  setFont(DesignedFont(8.25, true));
  setFixedSize(Twips::Size(kClientWidth, kClientHeight));
  // The point count is taken from gGraphPoints before the picture that draws the graph is placed.
  graph_.SetPoints(gGraphPoints);

  PicGraph =
      Place(new GraphPicture(graph_, this), QStringLiteral("PicGraph"), {kPlotLeft, kPlotTop, kPlotWidth, kPlotHeight});
  LblHigher = Place(new QLabel(this), QStringLiteral("LblHigher"), {kLabelLeft, kPlotTop - 30, kLabelWidth, 240});
  LblLower =
      Place(new QLabel(this), QStringLiteral("LblLower"), {kLabelLeft, kPlotTop + kPlotHeight - 210, kLabelWidth, 240});
  LblTitle = Place(new QLabel(this), QStringLiteral("LblTitle"), {kLabelLeft, 780, kLabelWidth, 600});
  for (QLabel* l : {LblHigher, LblLower, LblTitle}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LblTitle->setWordWrap(true);

  Frame1 =
      Place(new QGroupBox(QStringLiteral("Graph Limits"), this), QStringLiteral("Frame1"), {120, 2310, 3600, 1080});
  BtnPercent =
      Place(new QRadioButton(QStringLiteral("+/- "), Frame1), QStringLiteral("BtnPercent"), {120, 300, 720, 300});
  TxtPercent = Place(new QLineEdit(QStringLiteral("5"), Frame1), QStringLiteral("TxtPercent"), {840, 270, 600, 330});
  TxtPercent->setMaxLength(3);
  Label2 = Place(new QLabel(QStringLiteral("%"), Frame1), QStringLiteral("Label2"), {1500, 300, 300, 285});
  BtnOffset =
      Place(new QRadioButton(QStringLiteral("+/- "), Frame1), QStringLiteral("BtnOffset"), {120, 660, 720, 300});
  TxtOffset = Place(new QLineEdit(QStringLiteral("5"), Frame1), QStringLiteral("TxtOffset"), {840, 630, 900, 330});
  TxtOffset->setMaxLength(5);
  LblUnits = Place(new QLabel(Frame1), QStringLiteral("LblUnits"), {1800, 660, 1740, 285});

  Frame2 = Place(new QGroupBox(QStringLiteral("Number of graph points"), this), QStringLiteral("Frame2"),
                 {3840, 2310, 2520, 1080});
  points_ = new OptionGroup(this);
  // Two buttons per row: column i%2 and row i/2. For example, i=3 gives a left of 1320 and a top
  // of 660 twips inside Frame2.
  for (int i = 0; i < 4; ++i) {
    BtnPoints[i] = Place(new QRadioButton(QString::number(kLimitsById[i]), Frame2),
                         QStringLiteral("BtnPoints_%1").arg(i), {120 + (i % 2) * 1200, 300 + (i / 2) * 360, 1080, 300});
    points_->Add(BtnPoints[i], i);
  }
  // If gGraphPoints matches none of the four counts, no button is selected, although graph_ still
  // uses that count.
  for (int i = 0; i < 4; ++i)
    if (kLimitsById[i] == gGraphPoints) points_->Select(i);
  connect(points_, &OptionGroup::clicked, this, [this](int i) { BtnPoints_Click(i); });

  BtnClear = Place(new QPushButton(QStringLiteral("Clear"), this), QStringLiteral("BtnClear"), {6480, 2400, 1290, 375});
  BtnOK = Place(new QPushButton(QStringLiteral("Close"), this), QStringLiteral("BtnOK"), {6480, 2940, 1290, 375});
  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));

  limits_ = new OptionGroup(this);
  limits_->Add(BtnPercent, kByPercent);
  limits_->Add(BtnOffset, kByOffset);
  limits_->Select(kByPercent);
  connect(limits_, &OptionGroup::clicked, this, [this] { SetGraphScale(); });

  // The filter returns a null QChar to reject a key. The percent box takes digits, '.' and
  // backspace; the offset box also takes '-'. Enter rescales from either box, and losing focus
  // rescales too, after a range check in the percent box's case.
  auto* percent = new EntryFilter(TxtPercent, [](QChar c) {
    return c.isDigit() || c == u'.' || c == u'\b' ? c : QChar();
  });
  connect(percent, &EntryFilter::Committed, this, [this] { SetGraphScale(); });
  connect(percent, &EntryFilter::FocusLost, this, [this] { TxtPercent_LostFocus(); });
  auto* offset = new EntryFilter(TxtOffset, [](QChar c) {
    return c.isDigit() || c == u'-' || c == u'.' || c == u'\b' ? c : QChar();
  });
  connect(offset, &EntryFilter::Committed, this, [this] { SetGraphScale(); });
  connect(offset, &EntryFilter::FocusLost, this, [this] { SetGraphScale(); });

  connect(BtnClear, &QPushButton::clicked, this, [this] { Restart(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { hide(); });
}

// Computes the limits from the graphed slot's current value and the amount in the box of the
// selected mode, then refreshes the labels. The title changes only when gGraphSlot is a valid
// slot; otherwise the previous title stays. Processing events lets the new labels paint before the
// function returns.
void FrmGraph::SetGraphScale() {
  const HourglassGuard hourglass;
  const LiveDisplayForm form = liveDisplayForm() ? liveDisplayForm()() : LiveDisplayForm{};
  const bool percent = limits_->IsSelected(kByPercent);
  const double amount = Auxlib::IntlVal(percent ? TxtPercent->text() : TxtOffset->text());
  graph_.SetScale(GraphSlotValue(form, gGraphSlot, gDataLoggingLiveActive), percent, amount);
  LblLower->setText(graph_.LowerText());
  LblHigher->setText(graph_.HigherText());
  if (gGraphSlot >= 0 && gGraphSlot < kLiveSlots) LblTitle->setText(form.quantity[gGraphSlot]);
  QCoreApplication::processEvents();
}

void FrmGraph::PlotGraphValue(const QVariant& value) {
  graph_.Plot(value);
  PicGraph->Redraw();
}

// The picture is cleared before the graph restarts, and the new limits are then set around the
// current value.
void FrmGraph::Restart() {
  PicGraph->Clear();
  graph_.Restart();
  SetGraphScale();
}

void FrmGraph::SetCaptions(const QString& title, const QString& units) {
  LblTitle->setText(title);
  LblUnits->setText(units);
}

void FrmGraph::SetUnits(const QString& units) { LblUnits->setText(units); }

void FrmGraph::SetLiveDisplayForm(std::function<LiveDisplayForm()> form) { liveDisplayForm() = std::move(form); }

// When gEntryHandled is set, the range check is skipped once and the flag is cleared. Otherwise
// PercentOutOfRange may rewrite the text, which goes back into the box only if it differs. An
// out-of-range entry brings a message and returns focus to the box. The scale is recomputed in
// every case.
void FrmGraph::TxtPercent_LostFocus() {
  if (gEntryHandled) {
    gEntryHandled = false;
  } else {
    QString text = TxtPercent->text();
    const bool outOfRange = PercentOutOfRange(text);
    if (text != TxtPercent->text()) TxtPercent->setText(text);
    if (outOfRange) {
      Dialogs::MsgBox(QStringLiteral("Percentage must be from 1 to 100."), Msg::Exclamation,
                      QStringLiteral("Range Error"));
      TxtPercent->setFocus();
    }
  }
  SetGraphScale();
}

// Indexes outside 0–3 are ignored. The count is parsed from the button's label, so those labels
// must match kLimitsById. The picture then stays blank until the next value is plotted.
void FrmGraph::BtnPoints_Click(int index) {
  if (index < 0 || index >= 4) return;
  gGraphPoints = static_cast<int16_t>(Auxlib::IntlVal(BtnPoints[index]->text()));
  graph_.SetPoints(gGraphPoints);
  PicGraph->Clear();
}
