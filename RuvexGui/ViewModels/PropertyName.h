#pragma once
// The name of a view model's property, as its listeners receive it.

#include <string_view>

namespace Ruvex::Gui {

// A property's name as its listeners receive it. Names are made once, as the
// constants of PropertyNames.h; a view model raises only those, so a name
// misspelt where it is raised does not compile.
class PropertyName {
 public:
  explicit consteval PropertyName(const char* text) : text_(text) {}
  constexpr std::string_view Text() const { return text_; }
  constexpr operator std::string_view() const { return text_; }

 private:
  std::string_view text_;
};

}  // namespace Ruvex::Gui
