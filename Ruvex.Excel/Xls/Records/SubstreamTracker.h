#pragma once
// Follows the BOF and EOF records of a BIFF8 stream and tells where a record
// lies: in the globals, at the top level of the n-th sheet substream, or in
// the k-th embedded chart of that sheet. Sheet substreams are numbered from 0
// in stream order, which is the order of the BOUNDSHEET records, so sheet
// index i has the i-th BOUNDSHEET's name. Worksheets and chart sheets are
// told apart from dialog sheets, macro sheets and module sheets.

#include <cstdint>
#include <string_view>
#include <vector>

namespace Ruvex::Excel::Xls {

namespace BofType {
inline constexpr std::uint16_t Globals = 0x0005;
inline constexpr std::uint16_t Module = 0x0006;
inline constexpr std::uint16_t Worksheet = 0x0010;
inline constexpr std::uint16_t Chart = 0x0020;
inline constexpr std::uint16_t MacroSheet = 0x0040;
inline constexpr std::uint16_t Workspace = 0x0100;
}  // namespace BofType

class SubstreamTracker {
 public:
  // True when a sheet substream starts with this BOF (its body).
  bool OnBof(std::string_view bofBody);
  void OnEof();
  void OnWsBool(std::string_view wsBoolBody);

  int Depth() const noexcept { return depth_; }
  int SheetIndex() const noexcept { return sheet_; }
  int EmbeddedChartIndex() const noexcept { return chart_; }
  bool KindSettled() const noexcept { return settled_; }
  int SheetCount() const noexcept { return static_cast<int>(worksheet_.size()); }

  bool InSheetSubstream() const noexcept { return depth_ > 0 && inSheet_ && sheet_ >= 0; }
  bool AtSheetTopLevel() const noexcept { return depth_ == 1 && inSheet_ && sheet_ >= 0; }
  bool AtEmbeddedChartTopLevel() const noexcept { return depth_ == 2 && inEmbeddedChart_ && sheet_ >= 0; }
  bool InWorksheet() const noexcept { return AtSheetTopLevel() && IsWorksheetAt(sheet_); }
  bool IsWorksheetAt(int i) const noexcept { return i >= 0 && i < SheetCount() && worksheet_[i]; }
  bool IsChartAt(int i) const noexcept { return i >= 0 && i < SheetCount() && chart_sheet_[i]; }
  bool IsTargetAt(int i) const noexcept { return IsWorksheetAt(i) || IsChartAt(i); }

  // The substream type of a BOF body; 0 when too short.
  static std::uint16_t BofTypeOf(std::string_view bofBody) noexcept;

 private:
  int depth_ = 0;
  int sheet_ = -1;
  int chart_ = -1;
  bool inSheet_ = false;
  bool inEmbeddedChart_ = false;
  bool settled_ = false;
  std::vector<bool> worksheet_;
  std::vector<bool> chart_sheet_;
};

}  // namespace Ruvex::Excel::Xls
