/*
 * Answers version requests from one fixed list, matching text exactly and falling back to the
 * list's first entry.
 */
#include "Ruvex.Mcp/Protocol/ProtocolVersions.h"

#include <array>

namespace Ruvex::Mcp {

namespace {

// Keep the newest in front: Latest() reads the first entry, and Negotiate falls back to it.
constexpr std::array<std::string_view, 4> Versions = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

}  // namespace

std::span<const std::string_view> ProtocolVersions::Supported() { return Versions; }

std::string_view ProtocolVersions::Latest() { return Versions.front(); }

std::string_view ProtocolVersions::Negotiate(const UseCase::Json* requested) {
  if (requested != nullptr && requested->is_string()) {
    const auto& text = requested->get_ref<const std::string&>();
    for (const std::string_view version : Versions)
      if (version == text) return version;
  }
  return Latest();
}

}  // namespace Ruvex::Mcp
