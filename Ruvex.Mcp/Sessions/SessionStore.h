#pragma once
// The one store of the server's comparison sessions and of the passwords of
// protected workbooks, shared by every tool call of the process.
//
// Sessions are kept by comparison ID; each new one is also saved as the
// session record of its result folder, so a later process finds it again
// (a cold load after a peek at the record's format version). A long-lived
// server keeps in memory only what its budget allows: once the sessions held
// weigh more (SessionFootprint), the least recently used saved ones are let go
// and a later Get loads them again from their records, answering the same. Passwords that a
// call passes in are seen by that call only (a run-context value) until its
// workbooks were read; only then are they remembered, for the life of the
// process, keyed by full path. Passwords are never written anywhere.
//
// Both maps are safe for concurrent calls: every operation on them is one
// step under the map's own lock, never held across file-system work.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"
#include "Ruvex.UseCase/Sessions/SessionRecord.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::Mcp::Sessions {

class SessionStore {
 public:
  // Path identity of password keys: both paths in their full form ("." and
  // ".." resolved, relative ones against the current folder), compared under
  // the platform's path-case rule.
  struct FullPathComparer {
    static std::string Normalize(std::string_view path);
    bool Equals(std::string_view a, std::string_view b) const;
    std::size_t Hash(std::string_view path) const;
  };

  // Full paths to passwords, as the folder runners take them.
  using PasswordMap = std::map<std::string, std::string>;
  // One call's passwords: full paths under the path-case rule.
  using CallPasswords = std::map<std::string, std::string, Core::Common::PathIdentity::PathComparer>;
  using SessionPtr = std::shared_ptr<ComparisonSession>;

  class PasswordTrial;

  // The weight of the sessions a store keeps in memory unless told otherwise:
  // one or two large comparisons, or thousands of small ones. The heap holds
  // about as much again around what it keeps: after 50 comparisons of a
  // 100,000-row pair a server had grown 75 MiB past its second with this
  // budget, 112-152 MiB with twice it.
  static constexpr std::uint64_t DefaultMemoryBudget = std::uint64_t{32} << 20;

  explicit SessionStore(UseCase::SessionRepository repository, std::uint64_t memoryBudget = DefaultMemoryBudget);
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  const UseCase::SessionRepository& Repository() const noexcept { return repository_; }

  // Opens a trial of the call's passwords: (path, password) pairs, absent
  // passwords skipped, a later pair for the same path winning. Open until the
  // trial is disposed (on the opening thread).
  [[nodiscard]] PasswordTrial TryPasswords(
      const std::vector<std::pair<std::string, std::optional<std::string>>>& entries);

  // The current call's password for the path, else the remembered one.
  std::optional<std::string> Password(const std::optional<std::string>& path) const;
  // The remembered passwords overlaid with the current call's, keyed by full path.
  PasswordMap Passwords() const;

  // A comparison ID for a new comparison that neither a result folder of the
  // work root nor a session of this process (kept, or drawn for a call still
  // running) has; it counts as this process's from now on.
  std::string NewId();
  // Registers the session under its ID (replacing one of that ID), stamps its
  // sources and saves its record; a failed save leaves it registered, unless
  // the call was cancelled (RunCancellation): then nothing of it stays but
  // OperationCancelled.
  SessionPtr Add(SessionPtr session);
  // Forgets the session of the ID when it is still that one, or whichever it
  // is without one (a cancelled call taking back what it added); its record
  // stays where it is.
  void Forget(const std::string& id, const SessionPtr& session = nullptr);
  // The session held in memory, else the one loaded from its saved record.
  // UserSideException: not found, broken record, record of another version.
  SessionPtr Get(const std::string& id);
  // Whether the session is held in memory now (Get loads it otherwise), and
  // what the sessions held weigh.
  bool Holds(const std::string& id) const;
  std::uint64_t HeldBytes() const;
  // Deletes every result folder of the work root and forgets all sessions and
  // passwords. Returns (deleted IDs, folders in use); `outside` receives the
  // number of deleted results whose outputs lie outside their folder.
  std::pair<std::vector<std::string>, int> DeleteAll(int& outside);

  // The record that Save writes: origin "mcp", stamped.
  UseCase::SessionRecord ToRecord(ComparisonSession& session) const;
  static SessionPtr ColdLoad(const UseCase::SessionRecord& record);

 private:
  // Keys are normalised once, when stored, and then compared under the path-case rule.
  struct PathHash {
    std::size_t operator()(const std::string& path) const { return Core::Common::PathIdentity::Comparer().Hash(path); }
  };
  struct PathEqual {
    bool operator()(const std::string& a, const std::string& b) const {
      return Core::Common::PathIdentity::Comparer().Equals(a, b);
    }
  };
  using RememberedMap = std::unordered_map<std::string, std::string, PathHash, PathEqual>;

  // One session held: the most recently used have the highest stamps; one
  // whose record is not saved is never let go (nothing could load it again).
  struct Held {
    SessionPtr Session;
    std::uint64_t Bytes = 0;
    std::uint64_t LastUse = 0;
    bool Saved = false;
  };

  void Save(ComparisonSession& session);
  void Remember(const CallPasswords& passwords);
  void Put(const std::string& id, SessionPtr session, bool saved);
  // Weighs the saved session now that its rows and snapshots are made.
  void Weigh(const std::string& id, const SessionPtr& session);
  // Lets go of the least recently used saved sessions, all but `keep`, until
  // the rest fit the budget. The caller frees them once the lock is released.
  [[nodiscard]] std::vector<SessionPtr> FitLocked(const std::string& keep);

  UseCase::SessionRepository repository_;
  std::uint64_t budget_;
  mutable std::shared_mutex sessionsLock_;
  std::unordered_map<std::string, Held> sessions_;
  std::uint64_t heldBytes_ = 0;
  std::uint64_t clock_ = 0;
  std::unordered_set<std::string> issued_;  // every plain ID drawn or kept by this process
  mutable std::shared_mutex passwordsLock_;
  RememberedMap remembered_;
  Core::Common::RunSlot<CallPasswords> callPasswords_;
};

// The passwords of one call, visible to it while open. Disposing it (or its
// destruction) puts back the call passwords that were current before, so
// trials nest; without Remember nothing of it outlives the call.
class SessionStore::PasswordTrial {
 public:
  PasswordTrial(PasswordTrial&&) noexcept = default;
  PasswordTrial& operator=(PasswordTrial&&) noexcept = default;
  PasswordTrial(const PasswordTrial&) = delete;
  PasswordTrial& operator=(const PasswordTrial&) = delete;
  ~PasswordTrial() = default;

  // Remembers every password of the call.
  void Remember();
  // Remembers only those of the workbooks that were read.
  void Remember(const std::vector<std::string>& readPaths);
  void Dispose() noexcept { binding_.Dispose(); }

 private:
  friend class SessionStore;
  PasswordTrial(SessionStore& store, std::shared_ptr<const CallPasswords> calls, Core::Common::RunBinding binding)
      : store_(&store), calls_(std::move(calls)), binding_(std::move(binding)) {}

  SessionStore* store_;
  std::shared_ptr<const CallPasswords> calls_;
  Core::Common::RunBinding binding_;
};

}  // namespace Ruvex::Mcp::Sessions
