/*
 * Builds a query from a line vector, which gets a new shared list and so never equals another
 * query's, or from a CodeLines passed through RequiredLines.
 */
#include "Ruvex.Core/Model/PowerQuery.h"

namespace Ruvex::Core::Model {

PowerQuery::PowerQuery(std::string name, std::vector<std::string> lines)
    : name_(std::move(name)), lines_(std::make_shared<const std::vector<std::string>>(std::move(lines))) {}

PowerQuery::PowerQuery(std::string name, CodeLines lines)
    : name_(std::move(name)), lines_(RequiredLines(std::move(lines))) {}

std::string PowerQuery::ToString() const {
  return "PowerQuery { Name = " + name_ + ", Lines = " + LinesText(lines_) + " }";
}

}  // namespace Ruvex::Core::Model
