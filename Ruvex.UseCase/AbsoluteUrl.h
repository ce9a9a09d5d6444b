#pragma once
// The scheme and host of an absolute URL, as an HTTP client would read them.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::UseCase {

struct AbsoluteUrl {
  std::string Scheme;  // lower case
  std::string Host;    // lower case; an IPv6 address keeps its brackets

  // nullopt for a relative, malformed or host-less address.
  static std::optional<AbsoluteUrl> Parse(std::string_view text);

  // A host that is this machine: "localhost", 127.0.0.0/8 or [::1].
  bool IsLoopback() const;
};

}  // namespace Ruvex::UseCase
