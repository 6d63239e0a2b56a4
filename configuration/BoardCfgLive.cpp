#include "configuration/BoardCfgLive.h"

#include <QApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <optional>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/LiveOutputs.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "device/ConnectedUnit.h"
#include "platform/Dialogs.h"
#include "platform/forms/ActivityFrames.h"
#include "platform/forms/Gauge.h"
#include "windows/LivePacing.h"
#include "windows/Windows.h"

namespace {

constexpr int16_t kBoardCfgTableSet = 3;

QWidget* LiveWindow(bool dynamic) {
  if (dynamic) return ExistingWindow<frmDynamicBoardCfg>();
  return ExistingWindow<FrmBoardCfg>();
}

LiveOutputsShown ShownOutputs(bool dynamic) {
  if (dynamic) {
    const frmDynamicBoardCfg* w = ExistingWindow<frmDynamicBoardCfg>();
    return w ? w->LiveOutputs() : LiveOutputsShown();
  }
  const FrmBoardCfg* w = ExistingWindow<FrmBoardCfg>();
  return w ? w->LiveOutputs() : LiveOutputsShown();
}

// The window is looked up afresh: reads and notices let window events
// through, which may have closed it.
void Apply(bool dynamic, const BoardCfgLiveRecord& record) {
  if (dynamic) {
    if (frmDynamicBoardCfg* w = ExistingWindow<frmDynamicBoardCfg>()) w->ApplyBoardCfgLive(record);
  } else if (FrmBoardCfg* w = ExistingWindow<FrmBoardCfg>()) {
    w->ApplyBoardCfgLive(record);
  }
}

// The program's active window is the live window, told by its caption.
bool IsActive(const QWidget* window) {
  const QWidget* active = QApplication::activeWindow();
  return window && active && active->windowTitle() == window->windowTitle();
}

double Random() { return QRandomGenerator::global()->generateDouble(); }

// How an output shows what was read; none: its gauge is hidden and nothing
// was read, so its label empties and its needle stays.
BoardCfgLiveOutput Look(const std::optional<LiveOutputShown>& shown) {
  BoardCfgLiveOutput look;
  if (!shown) {
    look.valueText = QString();
    return look;
  }
  look.valueText = shown->label;
  if (shown->percent == LiveOutputShown::kNoValue) {
    look.needle = BoardCfgLiveOutput::Needle::Clear;
    return look;
  }
  look.needle = BoardCfgLiveOutput::Needle::At;
  look.percent = shown->percent;
  look.alarm = shown->percent < 0 || shown->percent > 100;
  return look;
}

}  // namespace

void DrawGauge(Gauge& picture, int16_t percent) { picture.SetPercent(percent); }

BoardCfgLiveRecord ReadBoardCfgLiveStep(bool dynamicWindow, const LiveOutputsShown& shown,
                                        const std::function<double()>& random) {
  BoardCfgLiveRecord record;
  // The count shrinks when a unit with fewer outputs is connected: the index
  // starts again rather than pass the last output.
  const int n = std::min<int>(LiveOutputCount(dynamicWindow), static_cast<int>(shown.size()));
  if (gLiveOutputIndex < 0 || gLiveOutputIndex >= n) gLiveOutputIndex = 0;
  const int k = gLiveOutputIndex;
  if (n > 0) {
    std::optional<LiveOutputShown> value;
    // An output without its gauge shows nothing, and its value is not read.
    if (shown[static_cast<size_t>(k)])
      value = ReadLiveOutput(gOutVariableRegister[kBoardCfgTableSet][k], gOut4mAValue[kBoardCfgTableSet][k],
                             gOut20mAValue[kBoardCfgTableSet][k], dynamicWindow, k, random);
    record.output = k;
    record.shown = Look(value);
  }

  if (++gLiveOutputIndex < n) return record;
  gLiveOutputIndex = 0;
  const int frame = (gActivityFrame + 1) % ActivityFrames::kCount;
  gActivityFrame = static_cast<int16_t>(frame < 0 ? 0 : frame);
  record.activityFrame = gActivityFrame;
  return record;
}

void UpdateBoardCfgLiveDisplay() {
  if (gBoardResetting) return;
  const bool dynamic = gConnectedUnit().UnitType() == kUnitVS31Dynamic;
  if (gAbortRequested) {
    Dialogs::MsgBox("Board configuration ABORTED.", Msg::OKOnly | Msg::Information, "Information");
    gAbortRequested = false;
    ToolLiveViewRun().End();
    gBoardCfgLiveActive = false;
    if (QWidget* after = LiveWindow(dynamic)) after->hide();  // the notice let window events through
    return;
  }
  if (!IsActive(LiveWindow(dynamic))) return;

  const BoardCfgLiveRecord record = ReadBoardCfgLiveStep(dynamic, ShownOutputs(dynamic), Random);
  Apply(dynamic, record);
  if (record.activityFrame) WaitForNextWholeSecond();
}
