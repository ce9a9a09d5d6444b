/*
 * Picks the version text from two macros that the build may define, with defaults so that the code
 * compiles without them.
 */
#include "Ruvex.UseCase/Diagnostics/AppVersion.h"

#ifndef RUVEX_VERSION_INFORMATIONAL
#define RUVEX_VERSION_INFORMATIONAL ""
#endif
#ifndef RUVEX_VERSION_NUMBER
#define RUVEX_VERSION_NUMBER ""
#endif

namespace Ruvex::UseCase::Diagnostics {

const std::string& AppVersion::Current() {
  // Allocated once and not freed, so the reference stays valid even while static objects are
  // destroyed at exit.
  static const std::string* const current = new std::string(Resolve());
  return *current;
}

std::string AppVersion::Resolve() {
  try {
    return ResolveFrom(RUVEX_VERSION_INFORMATIONAL, RUVEX_VERSION_NUMBER);
  } catch (...) {
    return "unknown";
  }
}

std::string_view AppVersion::Informational() { return RUVEX_VERSION_INFORMATIONAL; }

std::string AppVersion::ResolveFrom(std::string_view informational, std::string_view fourPartNumber) {
  if (!informational.empty()) return std::string(informational);
  if (!fourPartNumber.empty()) return std::string(fourPartNumber);
  return "1.0.0";
}

}  // namespace Ruvex::UseCase::Diagnostics
