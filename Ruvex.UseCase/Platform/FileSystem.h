#pragma once
// The few file operations the application services need, with the failure of
// each one turned into a result instead of an exception: settings, logs and
// reports must never stop a program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::UseCase::Platform {

enum class ReadStatus { Ok, Missing, Failed, TooLarge };

struct FileRead {
  ReadStatus Status = ReadStatus::Failed;
  std::string Bytes;
};

// The whole file, refused without reading when it is longer than maxBytes.
FileRead ReadFile(const std::string& path, std::size_t maxBytes);

bool PathExists(const std::string& path);
std::optional<std::uint64_t> FileSize(const std::string& path);

// Creates the folder and its missing parents; new folders get `mode`.
bool CreateFolders(const std::string& path, unsigned mode);

// The application's own folders (work folder, result folders and the folders
// above them that it creates): missing ones are created readable by the owner
// only, whatever the process umask, and a new last folder gets exactly 0700.
// std::system_error when the folder cannot be made.
void CreatePrivateFolders(const std::string& path);

// Writes a fresh file (an older file of that name is removed first), flushed to
// the disk before returning; on failure nothing of it is left behind.
bool WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode);

// Renames `from` over `to` in one step and makes the rename durable.
bool MoveReplacing(const std::string& from, const std::string& to);

// Appends to the file, creating it with `mode` when missing; false, with
// nothing written, when the name is a symbolic link or not a regular file.
bool AppendToFile(const std::string& path, std::string_view bytes, unsigned mode);

void RemoveFile(const std::string& path);

}  // namespace Ruvex::UseCase::Platform
