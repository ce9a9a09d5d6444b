#pragma once
// One labelled notice of a read, comparison or paint: which side and book it
// is about (empty until a runner labels it), the sheet, the item and a reason
// text key.

#include <optional>
#include <ostream>
#include <string>

namespace Ruvex::Excel {

struct DiagnosticItem {
  std::string Side;
  std::string Path;
  std::optional<std::string> Sheet;
  std::optional<std::string> Item;
  std::optional<std::string> Reason;

  static DiagnosticItem Unlabeled(std::optional<std::string> sheet, std::optional<std::string> item,
                                  std::optional<std::string> reason);
  // Itself when it already has a side or a path, else a copy with both.
  DiagnosticItem Labeled(const std::string& side, const std::string& path) const;
  std::string ToString() const;

  friend bool operator==(const DiagnosticItem&, const DiagnosticItem&) = default;
  friend std::ostream& operator<<(std::ostream& os, const DiagnosticItem& d) { return os << d.ToString(); }
};

}  // namespace Ruvex::Excel
