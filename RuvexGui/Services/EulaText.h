#pragma once
// The licence agreement that the consent dialog shows: the application's own
// asset "Assets/EULA.txt", UTF-8. Loading never fails: when the asset cannot
// be read, a fixed notice that points to the product web site stands in.

#include <string>
#include <string_view>

namespace Ruvex::Gui {

class EulaText {
 public:
  // The asset's location in Qt's resource system, fixed for the process.
  static constexpr std::string_view AssetLocation = ":/Assets/EULA.txt";

  static std::string Load();
  // The text at `location` (a byte-order mark is dropped), else the notice.
  static std::string LoadFrom(std::string_view location);
  static std::string FallbackNotice();
};

}  // namespace Ruvex::Gui
