#include "Ruvex.Core/Model/BookExtras.h"

namespace Ruvex::Core::Model {

namespace {
template <class T>
std::string ListText(const std::shared_ptr<const std::vector<T>>& list) {
  if (!list) return {};
  std::string text(1, '[');
  text += std::to_string(list->size());
  text += " items]";
  return text;
}
const char* Bool(bool value) { return value ? "True" : "False"; }
}  // namespace

std::string BookExtras::ToString() const {
  return "BookExtras { Names = " + ListText(Names) + ", Modules = " + ListText(Modules) +
         ", Queries = " + ListText(Queries) + ", NamesUnreadable = " + Bool(NamesUnreadable) +
         ", ModulesUnreadable = " + Bool(ModulesUnreadable) + ", QueriesUnreadable = " + Bool(QueriesUnreadable) +
         ", AnyUnreadable = " + Bool(AnyUnreadable()) + " }";
}

}  // namespace Ruvex::Core::Model
