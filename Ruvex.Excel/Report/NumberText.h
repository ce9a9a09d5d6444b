#pragma once
// Numbers as report parts write them: the shortest text that reads back as the
// same double, independent of the process locale (8 is "8", 0.3 is "0.3").

#include <string>

namespace Ruvex::Excel::Report {

std::string NumberText(double value);
void AppendNumber(std::string& out, double value);
void AppendInteger(std::string& out, long long value);

}  // namespace Ruvex::Excel::Report
