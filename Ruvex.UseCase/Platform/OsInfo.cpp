/*
 * Describes the system from two sources: compiler macros settle the family and processor at build
 * time, while uname and the time zone rules are consulted at run time. An x64 build therefore
 * reports x64 even under emulation.
 */
#include "Ruvex.UseCase/Platform/OsInfo.h"

#include <sys/utsname.h>

#include <ctime>

namespace Ruvex::UseCase::Platform {

std::string OsPlatform() {
#if defined(__APPLE__)
  return "macos";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

std::string RuntimeIdentifier() {
#if defined(__APPLE__)
  std::string os = "osx";
#elif defined(__linux__)
  std::string os = "linux";
#else
  std::string os = "unknown";
#endif
#if defined(__x86_64__)
  return os + "-x64";
#elif defined(__aarch64__)
  return os + "-arm64";
#elif defined(__i386__)
  return os + "-x86";
#elif defined(__arm__)
  return os + "-arm";
#else
  return os + "-unknown";
#endif
}

std::string OsDescription() {
  utsname name{};
  if (::uname(&name) != 0) return OsPlatform();
  return std::string(name.sysname) + " " + name.release;
}

std::chrono::seconds LocalUtcOffset(std::chrono::sys_seconds at) {
  const std::time_t t = static_cast<std::time_t>(at.time_since_epoch().count());
  std::tm local{};
  // A time that cannot be converted counts as UTC.
  if (::localtime_r(&t, &local) == nullptr) return std::chrono::seconds(0);
  // Seconds east of UTC, daylight saving included: 7200 for UTC+2, -18000 for UTC-5.
  return std::chrono::seconds(local.tm_gmtoff);
}

}  // namespace Ruvex::UseCase::Platform
