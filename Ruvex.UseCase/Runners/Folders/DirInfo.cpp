/*
 * Builds folder listings whose name lists run parallel to their path lists, and puts a mirror of
 * the other side in place of a folder that could not be listed. It works on path text alone and
 * does not touch the disk.
 */
#include "Ruvex.UseCase/Runners/Folders/DirInfo.h"

namespace Ruvex::UseCase {

namespace {

std::string DirInfoLastSegment(const std::string& path) {
  // Trailing slashes go first, so "/data/in/" gives "in"; the root "/" gives an empty name.
  std::string_view p = path;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  const auto slash = p.find_last_of('/');
  return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string DirInfoCombine(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

DirInfo::DirInfo(std::string path, std::vector<std::string> files, std::vector<Ptr> subdirs)
    : path_(std::move(path)), files_(std::move(files)), subdirs_(std::move(subdirs)) {
  // Index i names the same entry in paths and names, which Mirror relies on for subfolders.
  fileNames_.reserve(files_.size());
  for (const auto& f : files_) fileNames_.push_back(DirInfoLastSegment(f));
  subdirNames_.reserve(subdirs_.size());
  for (const auto& d : subdirs_) subdirNames_.push_back(DirInfoLastSegment(d->Path()));
}

DirInfo::Ptr DirInfo::MakeUnreadable(std::string path) {
  auto dir = std::make_shared<DirInfo>(std::move(path), std::vector<std::string>{}, std::vector<Ptr>{});
  dir->unreadable_ = true;
  return dir;
}

DirInfo::Ptr DirInfo::Mirror(const std::string& path, const DirInfo& source, bool unreadable) {
  std::vector<std::string> files;
  files.reserve(source.fileNames_.size());
  for (const auto& name : source.fileNames_) files.push_back(DirInfoCombine(path, name));
  std::vector<Ptr> subdirs;
  subdirs.reserve(source.subdirs_.size());
  // Subfolders get false: only the top folder failed to list, while the whole mirrored tree is
  // marked virtual.
  for (std::size_t i = 0; i < source.subdirs_.size(); ++i)
    subdirs.push_back(Mirror(DirInfoCombine(path, source.subdirNames_[i]), *source.subdirs_[i], false));
  auto dir = std::make_shared<DirInfo>(path, std::move(files), std::move(subdirs));
  dir->unreadable_ = unreadable;
  dir->virtual_ = true;
  return dir;
}

std::pair<DirInfo::Ptr, DirInfo::Ptr> DirInfo::FillUnreadable(const Ptr& a, const Ptr& b) {
  // A mirror made here is itself flagged unreadable, so the Virtual test keeps it from being
  // mirrored again. When both sides are unreadable there is nothing to copy, and both come back
  // unchanged.
  if (a->Unreadable() && !b->Unreadable() && !a->Virtual()) return {Mirror(a->Path(), *b, true), b};
  if (b->Unreadable() && !a->Unreadable() && !b->Virtual()) return {a, Mirror(b->Path(), *a, true)};
  return {a, b};
}

}  // namespace Ruvex::UseCase
