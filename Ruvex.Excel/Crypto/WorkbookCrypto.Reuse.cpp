// The decryption reuse scope: decrypted bytes kept per file, password and
// kind while a run lasts, and the version of each file the run first opened.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <unordered_map>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Common/Platform/SecureRandom.h"
#include "Ruvex.Excel/Crypto/CryptoHash.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"

namespace Ruvex::Excel {

namespace {

struct ReuseEntry {
  std::mutex Lock;  // held while the entry's bytes are produced
  WorkbookCrypto::Bytes Value;
};

// A file as a run first opened it.
struct FileVersion {
  std::int64_t Length = 0;
  std::int64_t LastWriteUtc = 0;
  bool operator==(const FileVersion&) const = default;
};

std::optional<FileVersion> VersionOf(const std::string& fullPath) {
  struct stat st {};
  if (::stat(fullPath.c_str(), &st) != 0) return std::nullopt;
  return FileVersion{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

class WorkbookCrypto::ScopeState {
 public:
  std::shared_ptr<ReuseEntry> Entry(const WorkbookCrypto::ReuseKey& key) {
    std::lock_guard guard(lock_);
    auto& entry = entries_[key];
    if (!entry) entry = std::make_shared<ReuseEntry>();
    return entry;
  }

  WorkbookCrypto::Bytes Find(const WorkbookCrypto::ReuseKey& key) {
    std::shared_ptr<ReuseEntry> entry;
    {
      std::lock_guard guard(lock_);
      auto it = entries_.find(key);
      if (it == entries_.end()) return nullptr;
      entry = it->second;
    }
    std::lock_guard guard(entry->Lock);
    return entry->Value;
  }

  // Whether `bytes` more may be kept: everything the scope keeps must fit
  // twice beside the readers' margin, so kept bytes never take more than
  // half of the room the reads themselves work in. Counts them when so.
  bool TryReserve(std::size_t bytes) {
    std::lock_guard guard(lock_);
    try {
      Formats::MemoryBudget::Ensure(2 * (kept_ + bytes));
    } catch (const Core::Common::InsufficientMemoryException&) {
      return false;
    }
    kept_ += bytes;
    return true;
  }

  // Entries being produced or read now keep their own share.
  void ForgetBytes() {
    std::lock_guard guard(lock_);
    entries_.clear();
    kept_ = 0;
  }

  // The first version of each file seen in the scope is the one read.
  void Witness(const std::string& fullPath, const FileVersion& version) {
    std::lock_guard guard(lock_);
    versions_.try_emplace(fullPath, version);
  }

  std::optional<FileVersion> FirstSeen(const std::string& fullPath) {
    std::lock_guard guard(lock_);
    const auto it = versions_.find(fullPath);
    if (it == versions_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex lock_;
  std::uint64_t kept_ = 0;
  std::unordered_map<WorkbookCrypto::ReuseKey, std::shared_ptr<ReuseEntry>, WorkbookCrypto::ReuseKeyHash> entries_;
  std::unordered_map<std::string, FileVersion> versions_;
};

namespace {

using ReuseMap = WorkbookCrypto::ScopeState;

// The slot holds a handle to the map, so that the map itself stays writable.
struct ReuseScopeValue {
  std::shared_ptr<ReuseMap> Map;
};

inline const Core::Common::RunSlot<ReuseScopeValue> kReuseScope;

std::shared_ptr<ReuseMap> CurrentMap() {
  const auto value = kReuseScope.Get();
  return value ? value->Map : nullptr;
}

// The key of the password digests, drawn once per process and never shown.
const std::string& DigestKey() {
  static const std::string key = [] {
    std::string bytes(32, '\0');
    Core::Common::Platform::FillSecureRandom(std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
    return bytes;
  }();
  return key;
}

// Failures of looking at the file that make a lookup a miss.
bool IsKeyFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error&) {
    return true;
  } catch (const std::invalid_argument&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<WorkbookCrypto::ReuseKey> TryKeyOf(const std::string& path, const std::string& password, bool ooxml) {
  try {
    return WorkbookCrypto::KeyOf(path, password, ooxml);
  } catch (...) {
    if (IsKeyFailure(std::current_exception())) return std::nullopt;
    throw;
  }
}

}  // namespace

std::size_t WorkbookCrypto::ReuseKeyHash::operator()(const ReuseKey& key) const noexcept {
  std::size_t h = std::hash<std::string>{}(key.Path);
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::int64_t>{}(key.Length));
  mix(std::hash<std::int64_t>{}(key.LastWriteUtc));
  std::uint64_t digest = 0;
  std::memcpy(&digest, key.PasswordDigest.data(), sizeof digest);
  mix(static_cast<std::size_t>(digest));
  mix(key.Ooxml ? 1 : 0);
  return h;
}

WorkbookCrypto::ReuseScopeHandle WorkbookCrypto::BeginDecryptionReuse() { return ResumeDecryptionReuse(KeptReuse{}); }

WorkbookCrypto::KeptReuse WorkbookCrypto::KeepReuse() { return KeptReuse{CurrentMap()}; }

WorkbookCrypto::ReuseScopeHandle WorkbookCrypto::ResumeDecryptionReuse(const KeptReuse& kept) {
  if (CurrentMap()) return ReuseScopeHandle();
  return ReuseScopeHandle(kReuseScope.Set(ReuseScopeValue{kept.State ? kept.State : std::make_shared<ReuseMap>()}));
}

void WorkbookCrypto::ForgetKeptBytes(const KeptReuse& kept) {
  if (kept.State) kept.State->ForgetBytes();
}

void WorkbookCrypto::WitnessOpened(const std::string& path, std::int64_t length, std::int64_t lastWriteUtc) {
  if (const auto map = CurrentMap()) map->Witness(Core::Common::FullPath(path), FileVersion{length, lastWriteUtc});
}

bool WorkbookCrypto::UnchangedSinceRead(const std::string& path) {
  const auto map = CurrentMap();
  if (!map) return true;
  const std::string full = Core::Common::FullPath(path);
  const auto read = map->FirstSeen(full);
  return !read || VersionOf(full) == read;
}

WorkbookCrypto::ReuseKey WorkbookCrypto::KeyOf(const std::string& path, const std::string& password, bool ooxml) {
  ReuseKey key;
  key.Path = Core::Common::FullPath(path);
  struct stat st {};
  if (::stat(key.Path.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), "stat");
  key.Length = static_cast<std::int64_t>(st.st_size);
  key.LastWriteUtc = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  const std::string digest = Crypto::CryptoHash::Named("SHA256")->Hmac(DigestKey(), password);
  std::memcpy(key.PasswordDigest.data(), digest.data(), key.PasswordDigest.size());
  key.Ooxml = ooxml;
  return key;
}

WorkbookCrypto::Bytes WorkbookCrypto::TryReused(const std::string& path, const std::string& password, bool ooxml) {
  const auto map = CurrentMap();
  if (!map) return nullptr;
  const auto key = TryKeyOf(path, password, ooxml);
  return key ? map->Find(*key) : nullptr;
}

WorkbookCrypto::Bytes WorkbookCrypto::Reuse(const std::string& path, const std::string& password, bool ooxml,
                                            const std::function<std::string()>& producer) {
  const auto map = CurrentMap();
  const auto key = map ? TryKeyOf(path, password, ooxml) : std::nullopt;
  if (!key) return std::make_shared<const std::string>(producer());
  const std::shared_ptr<ReuseEntry> entry = map->Entry(*key);
  std::lock_guard guard(entry->Lock);
  if (entry->Value) return entry->Value;
  Bytes bytes = std::make_shared<const std::string>(producer());
  if (map->TryReserve(bytes->size())) entry->Value = bytes;
  return bytes;
}

}  // namespace Ruvex::Excel
