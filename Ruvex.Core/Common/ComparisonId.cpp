#include "Ruvex.Core/Common/ComparisonId.h"

#include <array>
#include <cstddef>

#include "Ruvex.Core/Common/Platform/SecureRandom.h"

namespace Ruvex::Core::Common {

std::string ComparisonId::New() {
  // Bytes of 240 or more are redrawn, so each of the 30 characters is equally likely.
  constexpr unsigned kLimit = 256 - 256 % Alphabet.size();
  std::string id;
  std::array<std::byte, 16> pool{};
  std::size_t next = pool.size();
  while (id.size() < 4) {
    if (next == pool.size()) {
      Platform::FillSecureRandom(pool);
      next = 0;
    }
    const auto value = std::to_integer<unsigned>(pool[next++]);
    if (value < kLimit) id += Alphabet[value % Alphabet.size()];
  }
  return id;
}

bool ComparisonId::IsIssuedShape(std::string_view text) noexcept {
  if (text.size() != 4) return false;
  for (const char c : text)
    if (Alphabet.find(c) == std::string_view::npos) return false;
  return true;
}

bool ComparisonId::TryParse(std::string_view text, std::string& id, std::optional<std::string>& suffix) {
  id.clear();
  suffix.reset();
  if (IsIssuedShape(text)) {
    id = text;
    return true;
  }
  if (text.size() == 7 && text[4] == '-' && IsIssuedShape(text.substr(0, 4))) {
    const std::string_view tail = text.substr(5);
    if (tail == "oa" || tail == "ob") {
      id = text.substr(0, 4);
      suffix = std::string(tail);
      return true;
    }
  }
  return false;
}

}  // namespace Ruvex::Core::Common
