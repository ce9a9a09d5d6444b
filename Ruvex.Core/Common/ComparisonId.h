#pragma once
// The short random identifier of one comparison run: 4 characters from a
// 30-character alphabet (digits and lower-case consonants without l). The two
// two-way runs of a three-way comparison add "-oa" or "-ob".

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Core::Common {

class ComparisonId {
 public:
  static constexpr std::string_view Alphabet = "0123456789bcdfghjkmnpqrstvwxyz";
  // Where IDs come from: the cryptographically secure generator, or one a
  // test binds for its run.
  using Source = std::function<std::string()>;
  using IsTaken = std::function<bool(std::string_view id)>;

  // A fresh ID; collisions are not checked.
  static std::string New();
  // A fresh ID that `taken` does not refuse: drawn again while it does. The
  // 810,000 IDs are searched in turn from a random one when draws keep
  // meeting taken IDs; std::runtime_error when every one is taken.
  static std::string New(const IsTaken& taken);
  // The calling run draws from `source` until the binding is disposed.
  [[nodiscard]] static RunBinding DrawFrom(Source source);

  static bool IsIssuedShape(std::string_view text) noexcept;
  // Accepts "3kq9" (no suffix) or "3kq9-oa" / "3kq9-ob". On failure id is ""
  // and suffix nullopt.
  static bool TryParse(std::string_view text, std::string& id, std::optional<std::string>& suffix);
};

}  // namespace Ruvex::Core::Common
