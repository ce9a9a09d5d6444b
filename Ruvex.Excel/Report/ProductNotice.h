#pragma once
// The notice line each report header shows, linked to the product's home page.

#include <string_view>

namespace Ruvex::Excel::Report::ProductNotice {

inline constexpr std::string_view Text = "Compared with Ruvex";
inline constexpr std::string_view HomePage = "https://ruvex.app/";

}  // namespace Ruvex::Excel::Report::ProductNotice
