#include "Ruvex.Core/Common/ComparisonId.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "Ruvex.Core/Common/Platform/SecureRandom.h"

namespace Ruvex::Core::Common {

namespace {

inline const RunSlot<ComparisonId::Source> kSourceSlot;

// Draws after which a run of taken IDs is no bad luck: the IDs are walked instead.
constexpr int kDraws = 64;

std::string SecureDraw() {
  // Bytes of 240 or more are redrawn, so each of the 30 characters is equally likely.
  constexpr unsigned kLimit = 256 - 256 % ComparisonId::Alphabet.size();
  std::string id;
  std::array<std::byte, 16> pool{};
  std::size_t next = pool.size();
  while (id.size() < 4) {
    if (next == pool.size()) {
      Platform::FillSecureRandom(pool);
      next = 0;
    }
    const auto value = std::to_integer<unsigned>(pool[next++]);
    if (value < kLimit) id += ComparisonId::Alphabet[value % ComparisonId::Alphabet.size()];
  }
  return id;
}

// The ID after `id` in the order of the alphabet, the last one followed by the first.
std::string Following(std::string id) {
  constexpr std::string_view alphabet = ComparisonId::Alphabet;
  for (std::size_t i = id.size(); i-- > 0;) {
    const std::size_t at = alphabet.find(id[i]);
    if (at + 1 < alphabet.size()) {
      id[i] = alphabet[at + 1];
      return id;
    }
    id[i] = alphabet[0];
  }
  return id;
}

}  // namespace

std::string ComparisonId::New() {
  if (const Source* source = kSourceSlot.Peek(); source != nullptr && *source) return (*source)();
  return SecureDraw();
}

std::string ComparisonId::New(const IsTaken& taken) {
  std::string id = New();
  for (int draw = 1; draw < kDraws && taken && taken(id); ++draw) id = New();
  if (!taken || !taken(id)) return id;
  const std::string start = IsIssuedShape(id) ? id : SecureDraw();
  id = start;
  do {
    if (!taken(id)) return id;
    id = Following(std::move(id));
  } while (id != start);
  throw std::runtime_error("every comparison ID is taken");
}

RunBinding ComparisonId::DrawFrom(Source source) { return kSourceSlot.Set(std::move(source)); }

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
