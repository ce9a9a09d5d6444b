#pragma once
// A wall-clock date and time without a time zone, as the report shows the
// time of a run.

#include <chrono>

namespace Ruvex::Excel::Report {

using LocalDateTime = std::chrono::local_time<std::chrono::system_clock::duration>;

}  // namespace Ruvex::Excel::Report
