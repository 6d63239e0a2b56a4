#pragma once
// The live display's behaviour, without widgets: the quantity and row
// choices of its window, Start, Stop and OK, and the pass that the
// background timer runs once a second. The window (FrmLiveDisp) shows
// `form` and forwards its events here; everything the live display needs of
// other windows comes through `hooks`.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/ScopeGuards.h"
#include "live/LiveQuantities.h"
#include "live/LiveReadBlocks.h"
#include "live/LiveSlots.h"

// The log settings of the set-up window.
struct LiveLogSettings {
  bool logToFile = false;
  QString filename;
  QString secs = QStringLiteral("1");
  bool notepad = false;  // rewrite in fixed columns when the log ends
  bool logToExcel = false;
};

inline const QString kClickHere = QStringLiteral("CLICK HERE");
inline const QString kNoSlot = QStringLiteral(" ");
inline const QString kExceptionText = QStringLiteral("<Exception>");

constexpr int kGauges = 3;

// The window's controls as the live display sees them.
struct LiveDisplayForm {
  LiveDisplayForm();

  std::array<QString, kLiveSlots> quantity;  // LblQuantity: "CLICK HERE", " " or a quantity name
  std::array<bool, kLiveSlots> underlined{};  // the slot being read
  std::array<QString, kLiveSlots> value;     // LblValue
  std::array<QString, kLiveSlots> units;     // LblUnits
  std::array<QString, kLiveRows> slave;      // LblSlave
  std::array<QString, kLiveRows> serial;     // LblSerial
  std::array<QString, 2> slaveBox;           // TxtSlave of rows 1 and 2

  std::array<QString, kGauges> analogue;  // LblAnalogue
  std::array<bool, kGauges> analogueVisible{true, true, true};
  std::array<bool, kGauges> analogueEnabled{true, true, true};
  std::array<bool, kGauges> gaugeVisible{true, true, true};
  std::array<bool, kGauges> alarmVisible{};
  // Where each gauge's needle points (-1 to 101); kNoNeedle before the first.
  static constexpr int16_t kNoNeedle = INT16_MIN;
  std::array<int16_t, kGauges> gaugePercent{kNoNeedle, kNoNeedle, kNoNeedle};
  int backPanelWidthTwips;
  QString selectAnalogue = QStringLiteral("1");  // the row whose outputs the gauges show, from 1
  bool spinnersVisible = true;

  std::vector<LiveQuantity> quantities;  // CmbQuantity's entries
  int quantityIndex = -1;
  bool quantityListVisible = false;
  int quantitySlot = 0;  // the slot whose label opened the list

  struct GraphEntry {
    QString text;
    int16_t slot;
  };
  std::vector<GraphEntry> graphs;  // CmbGraphing's entries
  int graphIndex = -1;

  bool startEnabled = true;
  bool stopEnabled = false;
  bool setupEnabled = true;
  bool slaveBoxesEnabled = true;
  QString status;  // LblStatus
  int activityFrame = 0;
};

// Layout of the gauges, in twips, shared by the window and the panel width.
namespace LiveGaugeLayout {
constexpr int kPanelLeft = 600;
constexpr int kGaugeLeft = 720;
constexpr int kGaugePitch = 1320;
constexpr int kGaugeWidth = 990;
constexpr int GaugeLeft(int i) { return kGaugeLeft + i * kGaugePitch; }
}  // namespace LiveGaugeLayout

struct LiveDisplayHooks {
  // Puts the form on the screen at once (values appear slot by slot).
  std::function<void()> Show;
  std::function<void(int box)> FocusSlaveBox;
  std::function<void()> HideWindow;

  std::function<LiveLogSettings()> LogSettings;
  // Shows the set-up window with the focus in its file name.
  std::function<void()> ShowLogSetup;
  std::function<void()> HideLogSetupAndGraph;

  // The connection's responders as listed.
  std::function<QStringList()> Responders;
  // Fills the analogue-output tables of a row from the device addressed.
  std::function<void(int16_t row)> ReadAnalogueOutputSetup;
  std::function<void(const QString& keep)> HideOtherForms;

  std::function<bool()> GraphVisible;
  std::function<void()> ShowGraph;
  // A fresh graph for the graphed slot: new limits, empty picture, first column.
  std::function<void()> RestartGraph;
  std::function<void(const QString& title, const QString& units)> GraphCaptions;
  std::function<void(const QString& units)> GraphUnits;
  std::function<void(const QVariant& value)> PlotGraphValue;

  // The log's own steps; tests replace them to watch the display alone.
  std::function<void(const QString& file, bool append)> OpenLog;
  std::function<void()> CloseLog;
  std::function<void()> CreateWorkbook;
  // The logging step that ends every pass and paces it.
  std::function<void()> LogSample;
  std::function<void(const QString& file)> ConvertToNotepad;
};

class LiveDisplay {
 public:
  // Hooks left empty do nothing, except that the log's run the live log's own.
  explicit LiveDisplay(LiveDisplayHooks hooks = {});
  ~LiveDisplay();
  LiveDisplay(const LiveDisplay&) = delete;
  LiveDisplay& operator=(const LiveDisplay&) = delete;

  LiveDisplayForm form;
  LiveDisplayHooks hooks;

  // --- The window (LiveDisplayChoices.cpp) ---------------------------------
  void UpdateState();
  void BlankQuantities();
  void Load();
  void QuantityClicked(int slot);
  void QuantityChosen(int index);
  void SlaveBoxChanged(int box, const QString& text);
  void SlaveBoxEnter(int box);
  void SlaveBoxLostFocus(int box);
  void SpinAnalogue(int step);  // +1 up, -1 down
  void GraphChosen(int index);
  void BackgroundClicked();

  // --- Start, Stop and OK (LiveDisplayStartStop.cpp) ------------------------
  void Start();
  void Stop();
  void StopDataLoggingLiveDisplay();

  // --- One pass of the running display (LiveDisplayPass.cpp) ----------------
  void RunPass();

  // --- The log (LiveDisplayLog.cpp) -----------------------------------------
  // Opens the text file and writes its header; the first record is then due.
  void OpenTextLog(const QString& file, bool append);
  // A new workbook of two sheets with the log's header.
  void CreateWorkbookLog();
  // The step that ends every pass: the gauges, the due test, the wait for the
  // next whole second, the workbook and text records.
  void LogLiveDisplaySample();
  // The workbook goes to the user's spreadsheet program; one box says where
  // it was saved, with the save reminder when the program took it.
  void HandOverWorkbook();

 private:
  void RebuildGraphList(bool withClickHere);
  // The steps of Start; those that return false (or none) have stopped it.
  std::optional<bool> ChooseLogAppend();
  bool CheckFurtherRows();
  bool MarkUsedSlots();
  void PoolConnectedSlots();
  bool ReadOutputSetups();
  void ShowGraphAlone();
  void OpenLogs(bool append);
  void ReadRowHeaders();
  void AbortStart();
  void StopPath(const QString& file);
  // The port's device has gone: the log ends with a line that says so, one
  // box names the port and the end, and the window is stopped and empty.
  void EndWithLostDevice();
  void MarkStopped();
  void CloseTextLog(const LiveLogSettings& log);
  // The port's device has gone, and the display was ended for it.
  bool EndedByLostDevice();
  void WriteLogEnd(const QString& reason);
  QString ReadSlotText(int slot, QVariant& value);
  // The blocks a pass reads a row's device in, but those it refused; the
  // gauges' row of a further device includes the gauges' registers.
  std::vector<RegisterRange> ReadBlocksOfRow(int row) const;
  // The row whose outputs the gauges show; -1 for none.
  int GaugeRow() const;
  void ReleasePool();
  void Show();
  LiveLogSettings Settings() const;
  // Lets window events through once; false when a handler among them
  // destroyed this display.
  bool Yield();
  void DrawGauges();
  void WriteWorkbookRecord(const LiveDisplayForm& values, const QString& time);
  // False when the record could not be written.
  bool WriteTextRecord(const LiveDisplayForm& values, const QString& time);
  // The whole second of the day in which the pass asked for its first
  // value; -1 when it asked for none.
  float FirstAskedSecond() const;
  // The records of the intervals that have ended by `second`, the whole
  // second of the day at which the pass ends, since the last record.
  void WriteDueRecords(float firstAsked, float second);
  // The form with the values as the record of the interval `recordBack`
  // seconds before `second` holds them: "<Exception>" for each value not read in it.
  LiveDisplayForm IntervalForm(const std::array<QString, kLiveSlots>& value, const std::array<double, kLiveSlots>& readAt,
                               int32_t recordBack, int32_t step, float second) const;
  void ReopenTextLog();
  // Opens the running log's file again and writes its header; false when it
  // cannot be (the failure is named).
  bool RestartTextLog();
  void NameLogFailure(const QString& text);
  QByteArray TextLogHeaderBytes();
  void CloseLog();

  bool passRunning_ = false;
  // When each slot's value was asked of its unit, in seconds of the day as
  // Clock::Timer counts them (a double: a float of the day's seconds is a
  // few milliseconds coarse, and a read a millisecond before a whole second
  // would count as made in it); -1 before its first read.
  std::array<double, kLiveSlots> readAt_{};
  // The values of the previous pass and when they were asked for.
  std::array<QString, kLiveSlots> lastValues_;
  std::array<double, kLiveSlots> lastReadAt_{};
  // A record has been written since Start.
  bool logStarted_ = false;
  // Blocks a device refused in this run (a register missing there): its
  // values are read one by one from then on.
  struct RefusedBlock {
    int16_t slave;
    RegisterRange range;
    bool operator==(const RefusedBlock&) const = default;
  };
  std::vector<RefusedBlock> refusedBlocks_;
  // The gauges' row's read of this pass, kept until the gauges are drawn.
  std::optional<CCommsManager::ReadAhead> gaugeReadAhead_;
  // The log's current failure has been named; cleared by the next record written.
  bool logFailureNamed_ = false;
  // The error window offers Abort from the start's preparation until the
  // display stops; the display's end puts back the flag it found.
  FlagGuard abortable_{gAbortableOperation, gAbortableOperation};
  // Cleared when the display is destroyed: a window closed while a pass
  // waits takes its display with it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Slave address of a row as the user typed it; 0 when it is not a whole
// address of 1 to 247.
int16_t RowAddress(const QString& text);
