#pragma once
// The tree of a JSON document built from nlohmann's parser events the way its
// own builder does: the open containers on a stack and the member slot that
// the next value fills. A SAX handler that watches the events (a depth limit,
// the pointer of each value, arrays handed on element by element) keeps one
// and passes it every value, key and container.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::UseCase {

class JsonTreeBuilder {
 public:
  Json& Root() noexcept { return root_; }

  // The open containers; 0 before the root opens and after it closes.
  std::size_t Depth() const noexcept { return stack_.size(); }
  // The container the next value goes into; null at depth 0.
  Json* Innermost() noexcept { return stack_.empty() ? nullptr : stack_.back(); }
  const Json* Innermost() const noexcept { return stack_.empty() ? nullptr : stack_.back(); }

  // A value as the root, as the next element of an array, or as the value of
  // an object's last key. Returns where it went.
  Json* Add(Json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }

  // An empty object or array placed as Add places a value; the values that
  // follow go into it until Close.
  Json* Open(Json&& container) {
    Json* opened = Add(std::move(container));
    stack_.push_back(opened);
    return opened;
  }
  void Close() { stack_.pop_back(); }

  // The member of the innermost object that the next value fills.
  void Key(const std::string& name) { slot_ = &(*stack_.back())[name]; }

 private:
  Json root_;
  std::vector<Json*> stack_;
  Json* slot_ = nullptr;
};

}  // namespace Ruvex::UseCase
