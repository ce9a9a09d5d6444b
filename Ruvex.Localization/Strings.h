#pragma once
// The table of every user-facing text, by key, in Japanese, English and Chinese.
// Pure data: Loc builds its per-language maps from All() once.

#include <span>
#include <string_view>

namespace Ruvex::Localization {

struct StringEntry {
  std::string_view Key;
  std::string_view Ja;
  std::string_view En;
  std::string_view Zh;
};

class Strings {
 public:
  static std::span<const StringEntry> CommonEntries();
  static std::span<const StringEntry> MainEntries();
  static std::span<const StringEntry> DialogsEntries();
  static std::span<const StringEntry> MessagesEntries();
  static std::span<const StringEntry> LogEntries();
  static std::span<const StringEntry> DiffEntries();
  static std::span<const StringEntry> CliEntries();
  static std::span<const StringEntry> TextEntries();
  static std::span<const StringEntry> ReportEntries();
  static std::span<const StringEntry> AiLinkEntries();

  // The ten groups concatenated in the order above.
  static std::span<const StringEntry> All();
};

}  // namespace Ruvex::Localization
