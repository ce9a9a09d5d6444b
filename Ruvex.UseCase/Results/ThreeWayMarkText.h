#pragma once
// A three-way mark as the short text in braces that ends every three-way
// line and log entry: "{A changed}", "{AB changed (same)}",
// "{A changed, B deleted (conflict)}", or "{unchanged}" for no change.

#include <functional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"

namespace Ruvex::UseCase {

class ThreeWayMarkText {
 public:
  using Mark = Core::Comparison::ThreeWay::ThreeWayMark;
  using MarkSide = Core::Comparison::ThreeWay::MarkSide;
  using Translate = std::function<std::string(std::string_view)>;

  // The words of a mark in one language.
  class Writer {
   public:
    explicit Writer(Translate translate) : translate_(std::move(translate)) {}
    // The text inside the braces.
    std::string Body(const Mark& mark) const;
    // "A changed", "AB deleted and renamed".
    std::string Group(std::string_view label, const MarkSide& side) const;

   private:
    std::string Relation(Core::Comparison::ThreeWay::MarkRelation relation) const;
    Translate translate_;
  };

  static std::string Format(const Mark& mark);
  static std::string Format(const Mark& mark, const Translate& translate);
};

}  // namespace Ruvex::UseCase
