#pragma once
// The process's peak resident memory, as the benchmarks and the memory
// tests read it: the kernel's high-water mark, reset before the step
// measured.

#include <fstream>
#include <string>

namespace Ruvex::Excel::Testing {

// Peak resident set in kB since the last ResetPeak (or the start), -1 when
// unknown.
inline long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace Ruvex::Excel::Testing
