/*
 * Guards a path-to-password map with one mutex that every method holds for its whole body. Results
 * are handed out as copies, so no caller keeps a reference into the map after the lock is gone.
 */
#include "RuvexGui/Services/PasswordMap.h"

namespace Ruvex::Gui {

bool PasswordMap::Contains(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return entries_.find(std::string(path)) != entries_.end();
}

std::optional<std::string> PasswordMap::Find(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(std::string(path));
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void PasswordMap::Set(const std::string& path, std::string password) {
  std::lock_guard lock(mutex_);
  // For a path already present under another spelling, the password is replaced but the first
  // spelling stays as the key.
  entries_.insert_or_assign(path, std::move(password));
}

void PasswordMap::Remove(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (const auto found = entries_.find(std::string(path)); found != entries_.end()) entries_.erase(found);
}

std::size_t PasswordMap::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::vector<std::string> PasswordMap::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [path, password] : entries_) keys.push_back(path);
  return keys;
}

std::map<std::string, std::string> PasswordMap::Snapshot() const {
  std::lock_guard lock(mutex_);
  // The copy is ordered by plain text, so a lookup in it needs the exact stored spelling.
  return {entries_.begin(), entries_.end()};
}

}  // namespace Ruvex::Gui
