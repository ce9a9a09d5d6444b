#pragma once
// A VBA module or a Power Query query seen as a named list of text lines,
// which is how the code comparison reads both.

#include <memory>
#include <string>
#include <vector>

namespace Ruvex::Core::Model {

// Line lists are shared and compare by identity.
using CodeLines = std::shared_ptr<const std::vector<std::string>>;

class ICodeUnit {
 public:
  virtual ~ICodeUnit() = default;
  virtual const std::string& Name() const noexcept = 0;
  // One element per line, without line ends.
  virtual const std::vector<std::string>& Lines() const noexcept = 0;
};

}  // namespace Ruvex::Core::Model
