#pragma once
// The notice line each report header shows, linked to the product's home page
// on the product web site, whose host is a build setting.

#include <string>
#include <string_view>

namespace Ruvex::Excel::Report::ProductNotice {

inline constexpr std::string_view Text = "Compared with Ruvex";

// "https://" + the product host + "/".
const std::string& HomePage();

}  // namespace Ruvex::Excel::Report::ProductNotice
