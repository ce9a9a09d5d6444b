/*
 * Formats numbers through std::to_chars into a stack buffer and appends the result.
 */
#include "Ruvex.Excel/Report/NumberText.h"

#include <charconv>

namespace Ruvex::Excel::Report {

void AppendNumber(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string NumberText(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

void AppendInteger(std::string& out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace Ruvex::Excel::Report
