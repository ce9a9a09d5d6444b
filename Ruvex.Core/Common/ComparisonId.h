#pragma once
// The short random identifier of one comparison run: 4 characters from a
// 30-character alphabet (digits and lower-case consonants without l). The two
// two-way runs of a three-way comparison add "-oa" or "-ob".

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Core::Common {

class ComparisonId {
 public:
  static constexpr std::string_view Alphabet = "0123456789bcdfghjkmnpqrstvwxyz";

  // A fresh ID from the cryptographically secure generator; collisions are not checked.
  static std::string New();
  static bool IsIssuedShape(std::string_view text) noexcept;
  // Accepts "3kq9" (no suffix) or "3kq9-oa" / "3kq9-ob". On failure id is ""
  // and suffix nullopt.
  static bool TryParse(std::string_view text, std::string& id, std::optional<std::string>& suffix);
};

}  // namespace Ruvex::Core::Common
