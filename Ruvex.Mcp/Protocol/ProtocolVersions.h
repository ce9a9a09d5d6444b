#pragma once
// The published protocol versions the server speaks. A client that asks for
// one of them gets it; any other request gets the newest, and the client then
// decides whether it can go on.

#include <span>
#include <string_view>

#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::Mcp {

class ProtocolVersions {
 public:
  // Newest first.
  static std::span<const std::string_view> Supported();
  static std::string_view Latest();
  // The version to answer for the client's requested one (any JSON value, or null when absent).
  static std::string_view Negotiate(const UseCase::Json* requested);
};

}  // namespace Ruvex::Mcp
