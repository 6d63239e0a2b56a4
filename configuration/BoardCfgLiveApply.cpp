// The live windows show what one pass of the board-configuration live view
// read.
#include <QLabel>
#include <QPixmap>
#include <array>

#include "configuration/BoardCfgLive.h"
#include "configuration/BoardCfgLiveRecord.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "platform/forms/ActivityFrames.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/Shapes.h"

namespace {

// Applies one output's look to its label, gauge and lamp. An empty valueText leaves the label as
// it is. Keep leaves the needle, Clear removes it, and At draws it at percent through DrawGauge.
// The lamp's visibility is set on every call, so a look without alarm hides the lamp.
void ShowLiveOutput(QLabel* value, Gauge* gauge, FilledShape* alarm, const BoardCfgLiveOutput& look) {
  if (look.valueText) value->setText(*look.valueText);
  switch (look.needle) {
    case BoardCfgLiveOutput::Needle::Keep:
      break;
    case BoardCfgLiveOutput::Needle::Clear:
      gauge->ClearNeedle();
      break;
    case BoardCfgLiveOutput::Needle::At:
      DrawGauge(*gauge, look.percent);
      break;
  }
  alarm->setVisible(look.alarm);
}

// The frames are built from ActivityFrames::Frame on the first call and kept afterwards. The
// caller must pass a frame in 0..kCount-1; ApplyBoardCfgLive checks this before calling.
const QPixmap& ActivityFrame(int16_t frame) {
  static const std::array<QPixmap, ActivityFrames::kCount> frames = [] {
    std::array<QPixmap, ActivityFrames::kCount> f;
    for (int i = 0; i < ActivityFrames::kCount; ++i) f[static_cast<size_t>(i)] = ActivityFrames::Frame(i);
    return f;
  }();
  return frames[static_cast<size_t>(frame)];
}

// Copies the window's fixed array of gauge flags into the vector that ReadBoardCfgLiveStep takes,
// keeping output order.
template <size_t N>
LiveOutputsShown AsList(const std::array<bool, N>& shown) {
  return LiveOutputsShown(shown.begin(), shown.end());
}

}  // namespace

LiveOutputsShown FrmBoardCfg::LiveOutputs() const { return AsList(gaugeShown_); }

void FrmBoardCfg::ApplyBoardCfgLive(const BoardCfgLiveRecord& record) {
  // A record for an output index this window has no gauge for changes nothing. The label, gauge
  // and lamp arrays are all indexed by the same k.
  if (record.output && *record.output >= 0 && *record.output < static_cast<int>(GgeAnalogue.size())) {
    const auto k = static_cast<size_t>(*record.output);
    ShowLiveOutput(LblValue[k], GgeAnalogue[k], ShpAlarm[k], record.shown);
  }
  // Only a pass that ends a cycle carries a frame, and a frame outside 0..kCount-1 is ignored.
  if (record.activityFrame && *record.activityFrame >= 0 && *record.activityFrame < ActivityFrames::kCount)
    PicMoonPhase->setPixmap(ActivityFrame(*record.activityFrame));
}

LiveOutputsShown frmDynamicBoardCfg::LiveOutputs() const { return AsList(gaugeShown_); }

// This window has no activity picture.
void frmDynamicBoardCfg::ApplyBoardCfgLive(const BoardCfgLiveRecord& record) {
  // Same bounds check as the board configuration window, against this window's own gauges.
  if (record.output && *record.output >= 0 && *record.output < static_cast<int>(ggeAnalogue.size())) {
    const auto k = static_cast<size_t>(*record.output);
    ShowLiveOutput(lblValue[k], ggeAnalogue[k], ShpAlarm[k], record.shown);
  }
}
