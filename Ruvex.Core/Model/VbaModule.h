#pragma once
// A VBA module of a workbook's macro project. Lines compare by identity: two
// modules read separately are unequal even with the same code (the code
// comparison compares lines itself).

#include <string>
#include <vector>

#include "Ruvex.Core/Model/ICodeUnit.h"

namespace Ruvex::Core::Model {

enum class VbaModuleKind { Standard = 0, Class = 1, Document = 2, Form = 3, Unknown = 4 };

const char* ToString(VbaModuleKind kind) noexcept;

class VbaModule final : public ICodeUnit {
 public:
  VbaModule(std::string name, VbaModuleKind kind, std::vector<std::string> lines);
  VbaModule(std::string name, VbaModuleKind kind, CodeLines lines);

  const std::string& Name() const noexcept override { return name_; }
  VbaModuleKind Kind() const noexcept { return kind_; }
  const std::vector<std::string>& Lines() const noexcept override { return *lines_; }
  const CodeLines& SharedLines() const noexcept { return lines_; }
  std::string ToString() const;

  friend bool operator==(const VbaModule& a, const VbaModule& b) noexcept {
    return a.name_ == b.name_ && a.kind_ == b.kind_ && a.lines_ == b.lines_;
  }

 private:
  std::string name_;
  VbaModuleKind kind_;
  CodeLines lines_;
};

}  // namespace Ruvex::Core::Model
