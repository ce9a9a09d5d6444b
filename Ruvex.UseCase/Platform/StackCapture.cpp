/*
 * Turns the calling thread's return addresses into text, innermost frame first. backtrace collects
 * the raw addresses, and dladdr then looks up a symbol or at least a module for each one. The
 * printed offset counts from whichever was found, or is the bare address when neither was.
 */
#include "Ruvex.UseCase/Platform/StackCapture.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Ruvex::UseCase::Platform {

namespace {

// The demangler allocates its result with malloc, hence the free deleter. A name it rejects, such
// as a plain C symbol, is returned unchanged.
std::string Demangle(const char* symbol) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(symbol);
}

std::string Hex(std::uintptr_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%zx", static_cast<std::size_t>(value));
  return buffer;
}

}  // namespace

std::string CaptureStackText(int skip, int maxFrames) {
  if (maxFrames <= 0) return {};
  // The extra slot is for this function's own frame: skip 2 and maxFrames 64 give 67 slots, and
  // the loop starts at index 3, leaving 64.
  std::vector<void*> frames(static_cast<std::size_t>(maxFrames + skip + 1));
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  std::string text;
  for (int i = skip + 1; i < count; ++i) {
    // A return address points after the call; one byte back stays inside the caller.
    const auto pc = reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)]) - 1;
    // Zeroed so that a failed lookup leaves dli_fbase null and ends in the bare address branch.
    Dl_info info{};
    if (!text.empty()) text += '\n';
    if (::dladdr(reinterpret_cast<void*>(pc), &info) != 0 && info.dli_sname != nullptr && info.dli_saddr != nullptr) {
      text += "   at " + Demangle(info.dli_sname) + " + " + Hex(pc - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
    } else if (info.dli_fbase != nullptr) {
      text += "   at <native>+" + Hex(pc - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    } else {
      text += "   at <native>+" + Hex(pc);
    }
  }
  return text;
}

}  // namespace Ruvex::UseCase::Platform
