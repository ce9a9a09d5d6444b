#pragma once
// The passwords that opened workbooks during this run of the application, by
// file path. Two texts that the system counts as one path share one entry.
// Held only in memory and never written anywhere. Safe to read from workers
// while the user-interface thread adds or removes entries.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/PathIdentity.h"

namespace Ruvex::Gui {

class PasswordMap {
 public:
  PasswordMap() : entries_(Core::Common::PathIdentity::Comparer()) {}
  PasswordMap(const PasswordMap&) = delete;
  PasswordMap& operator=(const PasswordMap&) = delete;

  bool Contains(std::string_view path) const;
  std::optional<std::string> Find(std::string_view path) const;
  void Set(const std::string& path, std::string password);
  void Remove(std::string_view path);
  std::size_t Count() const;
  std::vector<std::string> Keys() const;
  // A copy for a run's worker, which must not see later changes.
  std::map<std::string, std::string> Snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, Core::Common::PathIdentity::PathComparer> entries_;
};

}  // namespace Ruvex::Gui
