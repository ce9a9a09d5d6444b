#pragma once
// The passwords of the protected fixtures (fixtures/make_protected_fixtures.py).

#include <string>

namespace Ruvex::Excel::Testing {

inline const std::string kFixturePassword = "Pässwort-秘密";
// The legacy schemes take at most 15 characters.
inline const std::string kLegacyFixturePassword = "sécret";

}  // namespace Ruvex::Excel::Testing
