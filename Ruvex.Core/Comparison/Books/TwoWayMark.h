#pragma once
// The one-glance classification of a two-way result: whether the content is the
// same, differs, may differ, is one-sided or moved, and whether the names differ.

#include <concepts>
#include <optional>
#include <string>
#include <vector>

namespace Ruvex::Core::Comparison {

enum class TwoWayContent { Same = 0, Differs = 1, MaybeDiffers = 2, OnlyA = 3, OnlyB = 4, Moved = 5 };
enum class TwoWayNaming { Same = 0, NameDiffers = 1, PathDiffers = 2 };

const char* ToString(TwoWayContent content);
const char* ToString(TwoWayNaming naming);

struct TwoWayMark {
  TwoWayContent Content = TwoWayContent::Same;
  TwoWayNaming Naming = TwoWayNaming::Same;

  bool Any() const { return Content != TwoWayContent::Same || Naming != TwoWayNaming::Same; }
  bool Certain() const {
    return Naming != TwoWayNaming::Same || (Content != TwoWayContent::Same && Content != TwoWayContent::MaybeDiffers);
  }

  bool operator==(const TwoWayMark&) const = default;

  // Content of a container from its children: Differs at the first certain child
  // (later children are not drawn), else MaybeDiffers if any child shows anything.
  // `next` yields the next mark as std::optional<TwoWayMark>, empty at the end.
  template <class Next>
  requires std::invocable<Next&>
  static TwoWayContent Of(Next&& next) {
    bool any = false;
    while (const auto mark = next()) {
      if (mark->Certain()) return TwoWayContent::Differs;
      any = any || mark->Any();
    }
    return any ? TwoWayContent::MaybeDiffers : TwoWayContent::Same;
  }

  static TwoWayContent Of(const std::vector<TwoWayMark>& children) {
    std::size_t i = 0;
    return Of([&]() -> std::optional<TwoWayMark> {
      if (i == children.size()) return std::nullopt;
      return children[i++];
    });
  }

  std::string ToString() const;
};

}  // namespace Ruvex::Core::Comparison
