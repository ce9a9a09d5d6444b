#pragma once
// Pieces of the diagnostic text forms of records.

namespace Ruvex::Core {

inline const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace Ruvex::Core
