#pragma once
// A VBA module or a Power Query query seen as a named list of text lines,
// which is how the code comparison reads both.

#include <memory>
#include <string>
#include <vector>

namespace Ruvex::Core::Model {

// Line lists are shared and compare by identity.
using CodeLines = std::shared_ptr<const std::vector<std::string>>;

// For the units' constructors: the lines, or ArgumentNullException naming
// "lines" when there are none.
CodeLines RequiredLines(CodeLines lines);
// "[3 lines]": how a unit's text form shows its lines.
std::string LinesText(const CodeLines& lines);

class ICodeUnit {
 public:
  virtual ~ICodeUnit() = default;
  virtual const std::string& Name() const noexcept = 0;
  // One element per line, without line ends.
  virtual const std::vector<std::string>& Lines() const noexcept = 0;
};

}  // namespace Ruvex::Core::Model
