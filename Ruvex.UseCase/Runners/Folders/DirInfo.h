#pragma once
// The listing of one folder of a tree run: its workbook files and its
// subfolders, recursively, with a flag for a folder whose listing failed and
// one for a folder that only stands in, mirrored from the other side, for
// such an unreadable folder (its paths do not exist on disk).

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ruvex::UseCase {

class DirInfo {
 public:
  using Ptr = std::shared_ptr<const DirInfo>;

  DirInfo(std::string path, std::vector<std::string> files, std::vector<Ptr> subdirs);

  const std::string& Path() const noexcept { return path_; }
  const std::vector<std::string>& Files() const noexcept { return files_; }
  const std::vector<std::string>& FileNames() const noexcept { return fileNames_; }
  const std::vector<Ptr>& Subdirs() const noexcept { return subdirs_; }
  const std::vector<std::string>& SubdirNames() const noexcept { return subdirNames_; }
  bool Unreadable() const noexcept { return unreadable_; }
  bool Virtual() const noexcept { return virtual_; }

  static Ptr MakeUnreadable(std::string path);
  // The same file names and subfolder structure as `source`, placed under `path`.
  static Ptr Mirror(const std::string& path, const DirInfo& source, bool unreadable);
  // An unreadable side (not already a mirror) is replaced by a mirror of the other.
  static std::pair<Ptr, Ptr> FillUnreadable(const Ptr& a, const Ptr& b);

 private:
  std::string path_;
  std::vector<std::string> files_;
  std::vector<std::string> fileNames_;
  std::vector<Ptr> subdirs_;
  std::vector<std::string> subdirNames_;
  bool unreadable_ = false;
  bool virtual_ = false;
};

}  // namespace Ruvex::UseCase
