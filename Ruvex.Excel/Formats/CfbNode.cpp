#include "Ruvex.Excel/Formats/CfbNode.h"

#include <algorithm>

#include "Ruvex.Core/Common/MemoryGuard.h"

namespace Ruvex::Excel::Formats {

namespace {

// A path shown to the user: the storages and the stream joined by "/",
// without the control characters that begin the names of property streams.
std::string Shown(const std::string& path) {
  std::string out;
  for (char c : path)
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  return out;
}

// `held`: the stream bytes read so far. Streams may share sectors in a
// hostile file, so the sum, not each stream, is checked against the memory.
// `path`: the storages above the entry.
CfbNode FromEntry(const CompoundFile& file, const CfbEntry& entry, int depth, std::uint64_t& held,
                  const std::string& path) {
  CfbNode node;
  node.Name = entry.Name;
  node.IsStorage = entry.Kind != CfbEntryKind::Stream;
  node.Clsid = entry.Clsid;
  node.StateBits = entry.StateBits;
  node.Created = entry.Created;
  node.Modified = entry.Modified;
  if (!node.IsStorage) {
    Core::Common::MemoryGuard::EnsureAvailable(held + entry.Size);
    try {
      node.Data = file.ReadStream(entry);
    } catch (const CompoundFileException& e) {
      throw CompoundFileException(e.what(), Shown(path + entry.Name));
    }
    held += node.Data.size();
    return node;
  }
  if (depth >= CfbNode::MaxDepth) throw CompoundFileException("compound file: storages nested too deeply");
  const std::string below = depth == 0 ? std::string() : path + entry.Name + "/";
  for (const CfbEntry* child : file.Children(entry))
    node.Children.push_back(FromEntry(file, *child, depth + 1, held, below));
  return node;
}

}  // namespace

CfbNode CfbNode::Storage(std::string name) {
  CfbNode node;
  node.Name = std::move(name);
  node.IsStorage = true;
  return node;
}

CfbNode CfbNode::Stream(std::string name, std::string data) {
  CfbNode node;
  node.Name = std::move(name);
  node.Data = std::move(data);
  return node;
}

CfbNode CfbNode::FromFile(const CompoundFile& file) {
  std::uint64_t held = 0;
  return FromEntry(file, file.Root(), 0, held, "");
}

CfbNode* CfbNode::Find(std::string_view name) {
  auto it = std::find_if(Children.begin(), Children.end(), [&](const CfbNode& c) { return c.Name == name; });
  return it == Children.end() ? nullptr : &*it;
}

const CfbNode* CfbNode::Find(std::string_view name) const { return const_cast<CfbNode*>(this)->Find(name); }

bool CfbNode::Remove(std::string_view name) {
  auto it = std::find_if(Children.begin(), Children.end(), [&](const CfbNode& c) { return c.Name == name; });
  if (it == Children.end()) return false;
  Children.erase(it);
  return true;
}

CfbNode& CfbNode::PutStream(std::string name, std::string data) {
  if (CfbNode* existing = Find(name)) {
    *existing = Stream(std::move(name), std::move(data));
    return *existing;
  }
  return Children.emplace_back(Stream(std::move(name), std::move(data)));
}

}  // namespace Ruvex::Excel::Formats
