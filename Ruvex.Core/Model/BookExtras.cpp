/*
 * Renders the extras as one line of text, showing each list by its length and not its contents.
 */
#include "Ruvex.Core/Model/BookExtras.h"
#include "Ruvex.Core/Common/RecordText.h"

namespace Ruvex::Core::Model {

namespace {
template <class T>
std::string ListText(const std::shared_ptr<const std::vector<T>>& list) {
  // A null list gives no text, which keeps it apart from an empty one, shown as [0 items].
  if (!list) return {};
  std::string text(1, '[');
  text += std::to_string(list->size());
  text += " items]";
  return text;
}
}  // namespace

std::string BookExtras::ToString() const {
  return "BookExtras { Names = " + ListText(Names) + ", Modules = " + ListText(Modules) +
         ", Queries = " + ListText(Queries) + ", NamesUnreadable = " + BoolText(NamesUnreadable) +
         ", ModulesUnreadable = " + BoolText(ModulesUnreadable) +
         ", QueriesUnreadable = " + BoolText(QueriesUnreadable) + ", AnyUnreadable = " + BoolText(AnyUnreadable()) +
         " }";
}

}  // namespace Ruvex::Core::Model
