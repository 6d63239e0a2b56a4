// One pass of the running live display: every used slot read once, each from
// its own device, then the logging step.
#include <optional>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "live/LiveDisplay.h"
#include "live/SlaveAddressScope.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

constexpr int kActivityFrames = 6;

// Clears a flag on every way out of a pass, unless its owner is gone.
class RunningFlag {
 public:
  RunningFlag(bool& flag, std::shared_ptr<bool> alive) : flag_(flag), alive_(std::move(alive)) { flag_ = true; }
  ~RunningFlag() {
    if (*alive_) flag_ = false;
  }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
  std::shared_ptr<bool> alive_;
};

}  // namespace

QString LiveDisplay::ReadSlotText(int s, QVariant& value) {
  const int16_t reg = gLiveRegister[s];
  const bool pooled = gLivePooledRegister[s] >= 0;
  {
    // The pool holds the connected unit's values: other devices are read past it.
    SlaveAddressScope device(static_cast<uint8_t>(gLiveRowSlave[RowOfSlot(s)]));
    value = gDatabase().GetValue(reg, !pooled);
  }
  if (value.isNull() || !value.isValid()) return kExceptionText;
  if (pooled && !gDatabase().IsSimulationMode() && !gCommsManager().PoolReadValid()) return kExceptionText;
  const QString text = StandardNumberText(value);
  return IsLocalNumeric(text) ? gTextManager().FormatValue(reg, value, QStringLiteral("3F")) : text;
}

std::vector<RegisterRange> LiveDisplay::ReadBlocksOfRow(int row) const {
  CDatabase& db = gDatabase();
  if (db.IsSimulationMode() || !gCommsManager().IsOnline()) return {};
  std::vector<RegisterRange> needed;
  const auto need = [&db, &needed](int16_t reg) {
    if (reg >= 0 && db.IsSupportedRegister(reg))
      needed.push_back({reg, static_cast<int16_t>(CDatabase::RegistersPerValue(db.GetCommsType(reg)))});
  };
  // Pooled values come from the pool refresh.
  for (int s = row * kSlotsPerRow; s < (row + 1) * kSlotsPerRow; ++s)
    if (gLiveSlotUsed[s] && gLivePooledRegister[s] < 0) need(gLiveRegister[s]);
  // The gauges of a further device read its outputs' variables past the pool.
  if (row > 0 && row == GaugeRow())
    for (int i = 0; i < kGauges; ++i)
      if (form.gaugeVisible[i]) need(gOutVariableRegister[row][i]);
  std::vector<RegisterRange> blocks =
      MergedReadBlocks(std::move(needed), [&db](int16_t reg) { return db.IsSupportedRegister(reg); });
  std::erase_if(blocks, [this, row](const RegisterRange& b) {
    return std::ranges::find(refusedBlocks_, RefusedBlock{gLiveRowSlave[row], b}) != refusedBlocks_.end();
  });
  return blocks;
}

void LiveDisplay::RunPass() {
  // Message boxes and the logging step's wait let window events through; a
  // timer tick among them must not start a second pass.
  if (passRunning_) return;
  RunningFlag running(passRunning_, alive_);

  const QString file = Settings().filename;
  if (gAbortRequested) {
    StopPath(file);
    return;
  }
  gActivityFrame = static_cast<int16_t>((gActivityFrame + 1) % kActivityFrames);
  form.activityFrame = gActivityFrame;
  Show();

  // A row's values a few registers apart come in one read; the gauges' row's
  // read also answers the gauges.
  const std::shared_ptr<bool> alive = alive_;
  const struct GaugeReadEnds {
    LiveDisplay* display;
    const std::shared_ptr<bool>& alive;
    ~GaugeReadEnds() {
      if (*alive) display->gaugeReadAhead_.reset();
    }
  } gaugeReadEnds{this, alive};
  std::optional<CCommsManager::ReadAhead> ahead;
  int aheadRow = -1;
  double rowAskedAt = -1;
  for (int s = 0; s < kLiveSlots; ++s) {
    if (!gLiveSlotUsed[s]) continue;
    if (gAbortRequested) {
      StopPath(file);
      return;
    }
    form.underlined[s] = true;
    Show();
    if (const int row = RowOfSlot(s); row != aheadRow) {
      ahead.reset();
      aheadRow = row;
      rowAskedAt = Clock::Timer();
      if (const std::vector<RegisterRange> blocks = ReadBlocksOfRow(row); !blocks.empty()) {
        const auto slave = static_cast<uint8_t>(gLiveRowSlave[row]);
        std::optional<CCommsManager::ReadAhead>& scope = row == GaugeRow() ? gaugeReadAhead_ : ahead;
        scope.emplace(gCommsManager(), slave, blocks);
        for (const RegisterRange& refused : scope->Refused()) refusedBlocks_.push_back({gLiveRowSlave[row], refused});
      }
    }
    QVariant value;
    form.value[s] = ReadSlotText(s, value);
    // A pooled value was asked for by the pool's refresh before the pass.
    const bool fromPool = gLivePooledRegister[s] >= 0 && !gDatabase().IsSimulationMode();
    readAt_[s] = fromPool ? gCommsManager().PoolReadAt() : rowAskedAt;
    Show();
    if (s == gGraphSlot && !value.isNull() && value.isValid() && hooks.GraphVisible && hooks.GraphVisible() &&
        hooks.PlotGraphValue)
      hooks.PlotGraphValue(value);
    form.underlined[s] = false;
  }
  ahead.reset();
  Show();
  if (hooks.LogSample)
    hooks.LogSample();
  else
    LogLiveDisplaySample();
}

void LiveDisplay::StopPath(const QString& file) {
  if (gCommsManager().DeviceGone()) {
    EndWithLostDevice();
    return;
  }
  Dialogs::MsgBox(QStringLiteral("Live display ABORTED."), Msg::OKOnly | Msg::Information,
                  QStringLiteral("Information"));
  gAbortRequested = false;
  abortable_.Set(false);
  gDataLoggingLiveActive = false;
  const LiveLogSettings log = Settings();
  if (log.logToFile) {
    CloseLog();
    if (log.notepad && hooks.ConvertToNotepad) hooks.ConvertToNotepad(file);
  }
}
