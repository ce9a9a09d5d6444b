#pragma once
// The wall-clock time of this machine's time zone, as reports show the time
// of a run.

#include <chrono>
#include <ctime>

#include "Ruvex.Excel/Report/LocalDateTime.h"

namespace Ruvex::UseCase {

inline Excel::Report::LocalDateTime CurrentLocalTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return Excel::Report::LocalDateTime((now + std::chrono::seconds(local.tm_gmtoff)).time_since_epoch());
}

}  // namespace Ruvex::UseCase
