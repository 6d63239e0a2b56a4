#include "configuration/BoardCfgLive.h"

#include <QApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/Globals.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/LiveOutputs.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "platform/Dialogs.h"
#include "platform/forms/ActivityFrames.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/Shapes.h"
#include "windows/LivePacing.h"
#include "windows/Windows.h"

namespace {

constexpr int16_t kBoardCfgTableSet = 3;

// The live controls of one output.
struct OutputControls {
  QLabel* value;
  Gauge* gauge;
  FilledShape* alarm;
};

// The live window with its output controls and its activity picture (none on
// the dynamic viscometer's window).
struct LiveWindow {
  QWidget* window = nullptr;
  std::vector<OutputControls> outputs;
  QLabel* activity = nullptr;
};

LiveWindow FindLiveWindow(bool dynamic) {
  LiveWindow live;
  if (dynamic) {
    frmDynamicBoardCfg* w = ExistingWindow<frmDynamicBoardCfg>();
    if (!w) return live;
    live.window = w;
    for (size_t k = 0; k < w->ggeAnalogue.size(); ++k)
      live.outputs.push_back({w->lblValue[k], w->ggeAnalogue[k], w->ShpAlarm[k]});
  } else {
    FrmBoardCfg* w = ExistingWindow<FrmBoardCfg>();
    if (!w) return live;
    live.window = w;
    for (size_t k = 0; k < w->GgeAnalogue.size(); ++k)
      live.outputs.push_back({w->LblValue[k], w->GgeAnalogue[k], w->ShpAlarm[k]});
    live.activity = w->PicMoonPhase;
  }
  return live;
}

// The program's active window is the live window, told by its caption.
bool IsActive(const QWidget* window) {
  const QWidget* active = QApplication::activeWindow();
  return window && active && active->windowTitle() == window->windowTitle();
}

const QPixmap& ActivityFrame(int16_t frame) {
  static const std::array<QPixmap, ActivityFrames::kCount> frames = [] {
    std::array<QPixmap, ActivityFrames::kCount> f;
    for (int i = 0; i < ActivityFrames::kCount; ++i) f[static_cast<size_t>(i)] = ActivityFrames::Frame(i);
    return f;
  }();
  return frames[static_cast<size_t>(frame)];
}

double Random() { return QRandomGenerator::global()->generateDouble(); }

// What the pass puts on output k; none when its gauge is hidden.
std::optional<LiveOutputShown> ReadOutput(const OutputControls& c, int k, bool dynamic) {
  // An output without its gauge shows nothing, and its value is not read.
  if (c.gauge->isHidden()) return std::nullopt;
  return ReadLiveOutput(gOutVariableRegister[kBoardCfgTableSet][k], gOut4mAValue[kBoardCfgTableSet][k],
                        gOut20mAValue[kBoardCfgTableSet][k], dynamic, k, Random);
}

void ShowOutput(const OutputControls& c, const std::optional<LiveOutputShown>& shown) {
  if (!shown) {
    c.value->clear();
    c.alarm->hide();
    return;
  }
  if (shown->label) c.value->setText(*shown->label);
  if (shown->percent == LiveOutputShown::kNoValue) {
    c.gauge->ClearNeedle();
    c.alarm->hide();
    return;
  }
  DrawGauge(*c.gauge, shown->percent);
  c.alarm->setVisible(shown->percent < 0 || shown->percent > 100);
}

}  // namespace

void DrawGauge(Gauge& picture, int16_t percent) { picture.SetPercent(percent); }

void UpdateBoardCfgLiveDisplay() {
  if (gBoardResetting) return;
  const bool dynamic = gUnitType == kUnitVS31Dynamic;
  const LiveWindow live = FindLiveWindow(dynamic);
  if (gAbortRequested) {
    Dialogs::MsgBox("Board configuration ABORTED.", Msg::OKOnly | Msg::Information, "Information");
    gAbortRequested = false;
    gAbortableOperation = false;
    gBoardCfgLiveActive = false;
    const LiveWindow after = FindLiveWindow(dynamic);  // the notice let window events through
    if (after.window) after.window->hide();
    return;
  }
  if (!IsActive(live.window)) return;

  // The count shrinks when a unit with fewer outputs is connected: the index
  // starts again rather than pass the last output.
  const int n = std::min<int>(LiveOutputCount(dynamic), static_cast<int>(live.outputs.size()));
  if (gLiveOutputIndex < 0 || gLiveOutputIndex >= n) gLiveOutputIndex = 0;
  const int k = gLiveOutputIndex;
  if (n > 0) {
    const std::optional<LiveOutputShown> shown = ReadOutput(live.outputs[static_cast<size_t>(k)], k, dynamic);
    // The read may let window events through: the window is looked up again.
    const LiveWindow after = FindLiveWindow(dynamic);
    if (after.window && k < static_cast<int>(after.outputs.size())) ShowOutput(after.outputs[static_cast<size_t>(k)], shown);
  }

  if (++gLiveOutputIndex < n) return;
  gLiveOutputIndex = 0;
  const int frame = (gActivityFrame + 1) % ActivityFrames::kCount;
  gActivityFrame = static_cast<int16_t>(frame < 0 ? 0 : frame);
  if (const LiveWindow after = FindLiveWindow(dynamic); after.activity)
    after.activity->setPixmap(ActivityFrame(gActivityFrame));
  WaitForNextWholeSecond();
}
