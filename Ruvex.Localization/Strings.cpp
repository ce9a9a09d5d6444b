#include "Ruvex.Localization/Strings.h"

#include <vector>

namespace Ruvex::Localization {

namespace {
// Placeholder rows until the full table lands.
constexpr StringEntry kCommon[] = {
    {"Window.Main", "Ruvex", "Ruvex", "Ruvex"},
};
constexpr StringEntry kDiff[] = {
    {"ChartItem.Title", "タイトル", "Title", "标题"},
    {"ChartItem.Values", "値", "values", "值"},
};
constexpr StringEntry kText[] = {
    {"Text.Item.Series", "系列{0}", "Series {0}", "系列{0}"},
};
}  // namespace

std::span<const StringEntry> Strings::CommonEntries() { return kCommon; }
std::span<const StringEntry> Strings::MainEntries() { return {}; }
std::span<const StringEntry> Strings::DialogsEntries() { return {}; }
std::span<const StringEntry> Strings::MessagesEntries() { return {}; }
std::span<const StringEntry> Strings::LogEntries() { return {}; }
std::span<const StringEntry> Strings::DiffEntries() { return kDiff; }
std::span<const StringEntry> Strings::CliEntries() { return {}; }
std::span<const StringEntry> Strings::TextEntries() { return kText; }
std::span<const StringEntry> Strings::ReportEntries() { return {}; }
std::span<const StringEntry> Strings::AiLinkEntries() { return {}; }

std::span<const StringEntry> Strings::All() {
  static const std::vector<StringEntry> all = [] {
    std::vector<StringEntry> v;
    for (auto group : {CommonEntries(), MainEntries(), DialogsEntries(), MessagesEntries(), LogEntries(),
                       DiffEntries(), CliEntries(), TextEntries(), ReportEntries(), AiLinkEntries()})
      v.insert(v.end(), group.begin(), group.end());
    return v;
  }();
  return all;
}

}  // namespace Ruvex::Localization
