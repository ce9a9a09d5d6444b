/*
 * Deletes a path depth first: RemoveTree deals with the top entry, RemoveContent empties an open
 * folder and calls itself for subfolders, and a folder itself goes only after its content. Below
 * the top, entries are addressed by name relative to their parent's open descriptor, and the
 * joined paths serve error messages only. One folder descriptor stays open per nesting level
 * during the walk.
 */
#include "Ruvex.UseCase/Platform/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace Ruvex::UseCase::Platform {

namespace {

// errno is read before anything else can change it.
[[noreturn]] void ThrowRemovalError(const std::string& what) {
  const int error = errno;
  throw std::system_error(error, std::generic_category(), "cannot remove " + what);
}

std::vector<std::string> EntryNames(int folderFd, const std::string& where) {
  // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
  // folderFd stays usable for the caller.
  const int listFd = ::dup(folderFd);
  if (listFd < 0) ThrowRemovalError(where);
  DIR* listing = ::fdopendir(listFd);
  if (listing == nullptr) {
    ::close(listFd);
    ThrowRemovalError(where);
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure; only an errno cleared before each call
  // tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) {
    errno = error;
    ThrowRemovalError(where);
  }
  return names;
}

// Empties the open folder `folderFd`.
void RemoveContent(int folderFd, const std::string& where) {
  // The names are read in full before the first removal, so deleting entries cannot disturb a
  // running listing.
  for (const std::string& name : EntryNames(folderFd, where)) {
    const std::string path = where + "/" + name;
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that vanished since the listing needs no removal.
      if (errno == ENOENT) continue;
      ThrowRemovalError(path);
    }
    if (S_ISDIR(st.st_mode)) {
      const int child = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) ThrowRemovalError(path);
      try {
        RemoveContent(child, path);
      } catch (...) {
        ::close(child);
        throw;
      }
      ::close(child);
      if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) ThrowRemovalError(path);
    } else if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) {
      ThrowRemovalError(path);
    }
  }
}

}  // namespace

void RemoveTree(const std::string& path) {
  struct stat st {};
  // A missing top path is an error, unlike an entry that vanishes inside the folder.
  if (::lstat(path.c_str(), &st) != 0) ThrowRemovalError(path);
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(path.c_str()) != 0) ThrowRemovalError(path);
    return;
  }
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) ThrowRemovalError(path);
  try {
    RemoveContent(folder, path);
  } catch (...) {
    ::close(folder);
    throw;
  }
  ::close(folder);
  if (::rmdir(path.c_str()) != 0) ThrowRemovalError(path);
}

}  // namespace Ruvex::UseCase::Platform
