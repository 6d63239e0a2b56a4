#pragma once
// The decisions and device traffic of the working copies window: which pages
// and rows the unit has, the one read of every factor copy that applies, and
// the transfers of a page's factors between the working and write-protected
// copies. Registers go through Calibration::Unit().
#include <QString>
#include <QVariant>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace WorkingCopies {

// The four pages, in tab order.
enum class Group { K = 0, V = 1, Board = 2, KV = 3 };
constexpr int kRanges = 2;  // the V and kV pages: "Range 1" and "Range 2"

// One factor row of a page. The V and kV rows come once per range (`range`
// 0 or 1); their labels are arrays indexed by range. Each value label carries
// its register in its tag; a tag ending in "*" marks a row that depends on
// the unit.
struct FactorRow {
  Group group;
  int range;
  const char* legend;         // "K0: "
  const char* legendName;     // the legend label's control name
  const char* workingName;    // the working copy's value label
  const char* workingTag;
  const char* protectedName;  // the write-protected copy's value label
  const char* protectedTag;
};
// Every row; each group's rows in its write order (range 1 before range 2).
const std::vector<FactorRow>& Rows();

// The name of a factor in a message: "K20A", "V1 (Range 2)".
QString FactorName(const FactorRow& row);

// The register a tag names: the whole number at its start ("136*" is 136);
// -1 when the tag does not start with one.
int16_t RegisterFromTag(const QString& tag);

// The pages and rows of the connected unit. Reads no register value.
struct Layout {
  bool vPage = false;
  bool kvPage = false;
  // Whether "Range 2" of the kV page is available; decided only along with
  // the kV page (otherwise that page is left as it was).
  std::optional<bool> kvRange2;
  bool legacyLegends = false;  // the K20A to K21B legends
  bool analogue2Rows = false;
  bool analogue3Rows = false;
  bool reverseButtons = false;  // engineer status
};
Layout DecideLayout();

// The copies the window shows, keyed by register: the value read (or written
// by a transfer), raw as the unit gave it, and its text. A register that does
// not apply to the unit has no entry; a failed read holds an empty value.
class HeldCopies {
 public:
  void Clear() { copies_.clear(); }
  // Reads the register a value label's tag names when the unit supports it;
  // returns the label's text (empty when it does not apply).
  QString Read(const QString& tag);
  // The read stopped before this label: a register the unit supports counts
  // as not read.
  void NotRead(const QString& tag);

  struct Copy {
    QVariant value;  // null: the read failed
    QString text;
  };
  const Copy* Find(int16_t reg) const;
  void Put(int16_t reg, Copy copy) { copies_[reg] = std::move(copy); }

 private:
  std::map<int16_t, Copy> copies_;
};

// What the read left out: "" when every copy that applies was read, else a
// message that names each factor copy that could not be read.
QString UnreadCopiesText(const HeldCopies& copies);

// What a transfer changes on the window.
class TransferView {
 public:
  virtual ~TransferView() = default;
  // The value label whose tag names the register.
  virtual void ShowCopy(int16_t reg, const QString& text) = 0;
  virtual void Underline(int16_t reg, bool underlined) = 0;
  // The transfer buttons: disabled while a transfer runs.
  virtual void EnableTransfers(bool enabled) = 0;
};

enum class Direction {
  Restore,         // write-protected copies over the working copies
  ReverseRestore,  // working copies over the write-protected copies
};

enum class Outcome { Refused, Cancelled, Done };

// A page's transfer button. A reverse restore first reads status register
// 256 and is refused (with the page's refusal text, nothing asked) unless its
// protection bit is set. After the confirmation each factor's held source
// value is written to its destination register; the destination label takes
// the source text, underlined until the end of its range (V, kV) or the next
// whole second after the page (K, board). A factor without a known source
// value is not written; a write that fails leaves its destination as it was;
// both are reported after the page.
Outcome Transfer(Group group, Direction direction, HeldCopies& copies, TransferView& view);

}  // namespace WorkingCopies
