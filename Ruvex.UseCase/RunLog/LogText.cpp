/*
 * Keeps the log in one buffer plus the end offset of each line, so a keyed piece can be inserted
 * into an earlier line.
 */
#include "Ruvex.UseCase/RunLog/LogText.h"

#include <optional>

namespace Ruvex::UseCase {

void LogText::Apply(const LogEntry& entry) {
  if (entry.Append) {
    std::optional<std::size_t> target;
    if (entry.Key) {
      if (const auto it = keys_.find(*entry.Key); it != keys_.end()) target = it->second;
    } else if (!ends_.empty()) {
      target = ends_.size() - 1;
    }
    if (target) {
      AppendToLine(*target, entry.Text);
      return;
    }
  }
  if (!ends_.empty()) buffer_ += '\n';
  buffer_ += entry.Text;
  ends_.push_back(buffer_.size());
  // A later line with the same key takes the key over.
  if (!entry.Append && entry.Key) keys_[*entry.Key] = ends_.size() - 1;
}

void LogText::Clear() {
  buffer_.clear();
  ends_.clear();
  keys_.clear();
}

void LogText::AppendToLine(std::size_t line, const std::string& text) {
  if (text.empty() || line >= ends_.size()) return;
  if (line + 1 == ends_.size())
    buffer_ += text;
  else
    buffer_.insert(ends_[line], text);
  for (std::size_t i = line; i < ends_.size(); ++i) ends_[i] += text.size();
}

}  // namespace Ruvex::UseCase
