/*
 * Finds the memory limit that leaves a process the least room. Read takes each line of the cgroup
 * text, picks the v2 or v1 file names and mount folder for it, and lets LowestLimit walk from that
 * group up to the mount's top. The tightest result over all lines wins; lines that are malformed
 * or belong to other v1 controllers are skipped.
 */
#include "Ruvex.Core/Common/Platform/CgroupMemory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace Ruvex::Core::Common::Platform {

namespace {

// cgroup v1 writes "no limit" as a number near 2^63.
constexpr std::uint64_t kCgroupUnlimited = 1ull << 60;

// Absent covers a missing or unreadable file, "max", text that is not wholly a number, and values
// from 2^60 up, so callers need only one test for "no limit".
std::optional<std::uint64_t> ReadCgroupNumber(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text) || text == "max") return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value >= kCgroupUnlimited) return std::nullopt;
  return value;
}

// The value of `key` in a memory.stat file ("key value" lines), 0 when absent
// or unreadable.
std::uint64_t StatValue(const std::string& path, std::string_view key) {
  std::ifstream in(path);
  std::string name;
  std::string text;
  while (in >> name >> text) {
    if (name != key) continue;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
  }
  return 0;
}

struct GroupFiles {
  const char* Limit;
  const char* Usage;
  // The group's file cache not touched lately, which the kernel drops before
  // it runs short: room, though the usage counts it.
  const char* InactiveFile;
};
constexpr GroupFiles kV2Files{"memory.max", "memory.current", "inactive_file"};
constexpr GroupFiles kV1Files{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// The lowest limit from `folder` up to `top`, with the usage of the group that
// set it.
std::optional<CgroupMemory> LowestLimit(std::string folder, const std::string& top, const GroupFiles& files) {
  std::optional<CgroupMemory> lowest;
  for (;;) {
    if (const auto limit = ReadCgroupNumber(folder + "/" + files.Limit)) {
      // An unreadable usage counts as 0, which leaves the whole limit as room.
      const std::uint64_t usage = ReadCgroupNumber(folder + "/" + files.Usage).value_or(0);
      const std::uint64_t inactive = StatValue(folder + "/memory.stat", files.InactiveFile);
      // Usage and cache are read at different moments, so the cache may exceed the usage; the min
      // keeps the unsigned subtraction from wrapping. Usage 700 with 200 inactive gives 500 used.
      const CgroupMemory here{*limit, usage - std::min(usage, inactive)};
      // Groups are ranked by room, not by the limit itself: a parent with limit 1000 and 900 used
      // (room 100) replaces a child with limit 500 and 100 used (room 400).
      if (!lowest || here.Room() < lowest->Room()) lowest = here;
    }
    // The top folder is itself read before the walk ends: top/a/b, then top/a, then top.
    if (folder.size() <= top.size()) return lowest;
    folder.erase(folder.rfind('/'));
  }
}

}  // namespace

std::optional<CgroupMemory> CgroupMemory::Read(std::string_view selfCgroup, const std::string& mountRoot) {
  std::optional<CgroupMemory> found;
  std::istringstream lines{std::string(selfCgroup)};
  for (std::string line; std::getline(lines, line);) {
    // "hierarchy:controllers:path"; v2 has hierarchy 0 and no controllers.
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    while (!path.empty() && path.back() == '/') path.pop_back();
    // A path that climbs with ".." leads out of the mounted tree, where cutting off one folder at
    // a time no longer yields the parent groups.
    if (path.find("/..") != std::string::npos) continue;
    std::optional<CgroupMemory> here;
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      here = LowestLimit(mountRoot + path, mountRoot, kV2Files);
    } else {
      bool memory = false;
      // Whole names are compared between commas. For "cpu,memory" the first pass sees "cpu" and
      // moves to 4, the second sees "memory" and moves to 11, past the size of 10, which ends the
      // loop.
      for (std::size_t at = 0; at <= controllers.size();) {
        const std::size_t comma = std::min(controllers.find(',', at), controllers.size());
        memory |= controllers.substr(at, comma - at) == "memory";
        at = comma + 1;
      }
      if (!memory) continue;
      const std::string top = mountRoot + "/memory";
      here = LowestLimit(top + path, top, kV1Files);
    }
    if (here && (!found || here->Room() < found->Room())) found = here;
  }
  return found;
}

std::optional<CgroupMemory> CgroupMemory::OfThisProcess() {
  std::ifstream in("/proc/self/cgroup");
  std::stringstream text;
  text << in.rdbuf();
  return Read(text.str(), "/sys/fs/cgroup");
}

}  // namespace Ruvex::Core::Common::Platform
