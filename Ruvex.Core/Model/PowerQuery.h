#pragma once
// A Power Query query of a workbook: its name and formula text by line. Lines
// compare by identity.

#include <string>
#include <vector>

#include "Ruvex.Core/Model/ICodeUnit.h"

namespace Ruvex::Core::Model {

class PowerQuery final : public ICodeUnit {
 public:
  PowerQuery(std::string name, std::vector<std::string> lines);
  PowerQuery(std::string name, CodeLines lines);

  const std::string& Name() const noexcept override { return name_; }
  const std::vector<std::string>& Lines() const noexcept override { return *lines_; }
  const CodeLines& SharedLines() const noexcept { return lines_; }
  std::string ToString() const;

  friend bool operator==(const PowerQuery& a, const PowerQuery& b) noexcept {
    return a.name_ == b.name_ && a.lines_ == b.lines_;
  }

 private:
  std::string name_;
  CodeLines lines_;
};

}  // namespace Ruvex::Core::Model
