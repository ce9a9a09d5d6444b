/*
 * Keeps comparison sessions and workbook passwords in memory, with saved records behind the
 * sessions. A new session enters through Add: it is published unsaved, saved by Save, then given
 * its weight by Weigh, which makes it a candidate for eviction. Get answers from memory or
 * rebuilds a session from its record through ColdLoad, and that one is evictable at once. Put and
 * Weigh both end in FitLocked, which brings the total weight back towards the budget. Sessions and
 * passwords have separate locks, which are never held together, and reading, saving and deleting
 * records happens with neither held.
 */
#include "Ruvex.Mcp/Sessions/SessionStore.h"

#include <mutex>
#include <set>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Results/ResultBuilder.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.Mcp/Results/SessionSnapshots.h"
#include "Ruvex.Mcp/Sessions/SessionFootprint.h"
#include "Ruvex.UseCase/Sessions/FreshComparisonId.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"

namespace Ruvex::Mcp::Sessions {

namespace {

using Core::Common::PathIdentity;
using UseCase::ComparisonKind;
using UseCase::SessionRecord;

// The three tails start with the quote that closes the ID, because RefuseId puts the ID straight
// after an opening quote.
constexpr const char* kNotFound =
    "' は見つかりません（古いか、失われた可能性があります）。もう一度 compare_* を実行してください。";
constexpr const char* kBroken =
    "' の記録は壊れていて読めません。もう一度 compare_* を実行してください（新しい comparisonId になります）。";
constexpr const char* kOtherVersion =
    "' は別の版のRuvex が保存した結果で、今の版では読めません。もう一度 compare_* を実行してください（新しい "
    "comparisonId になります）。";

// Get relies on this not returning: after its refusals it dereferences the version and the record
// without further checks.
[[noreturn]] void RefuseId(const std::string& id, const char* tail) {
  throw Core::Common::UserSideException("comparisonId '" + id + tail);
}

}  // namespace

// ---------------------------------------------------------------- path identity

std::string SessionStore::FullPathComparer::Normalize(std::string_view path) {
  // An empty path stays empty instead of being resolved to a full path.
  return path.empty() ? std::string() : Core::Common::FullPath(path);
}

bool SessionStore::FullPathComparer::Equals(std::string_view a, std::string_view b) const {
  return PathIdentity::Comparer().Equals(Normalize(a), Normalize(b));
}

std::size_t SessionStore::FullPathComparer::Hash(std::string_view path) const {
  return PathIdentity::Comparer().Hash(Normalize(path));
}

// ---------------------------------------------------------------- passwords

SessionStore::SessionStore(UseCase::SessionRepository repository, std::uint64_t memoryBudget)
    : repository_(std::move(repository)), budget_(memoryBudget) {}

// The slot and the returned trial share one map, which is const from here on, so the call can read
// it without a lock. The binding goes into the trial, which therefore decides how long the
// passwords stay visible.
SessionStore::PasswordTrial SessionStore::TryPasswords(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& entries) {
  auto calls = std::make_shared<CallPasswords>(PathIdentity::Comparer());
  // Assignment lets a later pair overwrite an earlier one for the same path; insert would keep the
  // first.
  for (const auto& [path, password] : entries)
    if (password) (*calls)[FullPathComparer::Normalize(path)] = *password;
  std::shared_ptr<const CallPasswords> shared = std::move(calls);
  Core::Common::RunBinding binding = callPasswords_.Set(shared);
  return PasswordTrial(*this, std::move(shared), std::move(binding));
}

// The call's own password wins over a remembered one, so a call can try a new password for a file
// whose old one is still remembered. An absent path has no password.
std::optional<std::string> SessionStore::Password(const std::optional<std::string>& path) const {
  if (!path) return std::nullopt;
  const std::string full = FullPathComparer::Normalize(*path);
  if (const auto calls = callPasswords_.Get()) {
    const auto found = calls->find(full);
    if (found != calls->end()) return found->second;
  }
  std::shared_lock lock(passwordsLock_);
  const auto found = remembered_.find(full);
  if (found == remembered_.end()) return std::nullopt;
  return found->second;
}

// Remembered passwords go in first and the call's are assigned over them: with "x" remembered and
// "y" passed for the same key, the result holds "y". The result is a copy, so callers use it
// without the lock.
SessionStore::PasswordMap SessionStore::Passwords() const {
  PasswordMap merged;
  {
    std::shared_lock lock(passwordsLock_);
    merged.insert(remembered_.begin(), remembered_.end());
  }
  if (const auto calls = callPasswords_.Get())
    for (const auto& [path, password] : *calls) merged[path] = password;
  return merged;
}

void SessionStore::Remember(const CallPasswords& passwords) {
  std::unique_lock lock(passwordsLock_);
  for (const auto& [path, password] : passwords) remembered_[path] = password;
}

void SessionStore::PasswordTrial::Remember() { store_->Remember(*calls_); }

// Paths that were read without a password from this call are skipped, and a path listed twice adds
// one entry. With an empty list, what was remembered before stays as it was.
void SessionStore::PasswordTrial::Remember(const std::vector<std::string>& readPaths) {
  CallPasswords read(PathIdentity::Comparer());
  for (const std::string& path : readPaths) {
    const auto found = calls_->find(FullPathComparer::Normalize(path));
    if (found != calls_->end()) read.insert(*found);
  }
  store_->Remember(read);
}

// ---------------------------------------------------------------- sessions

void SessionStore::Put(const std::string& id, SessionPtr session, bool saved) {
  // An unsaved session counts as 0 bytes until Weigh, so it pushes nothing else out while it is
  // being saved. The weighing is done before the lock is taken.
  const std::uint64_t bytes = saved ? SessionFootprint::Of(*session) : 0;
  // Declared before the lock, so that even when an exception unwinds this method the lock is
  // released before these sessions are freed.
  std::vector<SessionPtr> letGo;
  std::unique_lock lock(sessionsLock_);
  // Marks the first four characters as taken, so that NewId does not draw them for another
  // comparison.
  issued_.insert(id.substr(0, 4));
  // For a new ID this creates an empty entry with 0 bytes and no session, so adding and replacing
  // share the same steps. Replacing a 5 MiB session with one of 8 MiB takes a total of 20 MiB to
  // 23 MiB.
  Held& held = sessions_[id];
  heldBytes_ -= held.Bytes;
  letGo.push_back(std::move(held.Session));
  held = Held{std::move(session), bytes, ++clock_, saved};
  heldBytes_ += bytes;
  for (auto& gone : FitLocked(id)) letGo.push_back(std::move(gone));
  // Freeing a large session takes a while: not while other calls wait for the lock.
  lock.unlock();
}

// Called once the record is written; setting Saved is what allows FitLocked to let the session go
// later.
void SessionStore::Weigh(const std::string& id, const SessionPtr& session) {
  const std::uint64_t bytes = SessionFootprint::Of(*session);
  std::unique_lock lock(sessionsLock_);
  const auto found = sessions_.find(id);
  // The weight was taken without the lock, so the session may have been forgotten or replaced
  // meanwhile. Its weight must then not be booked on another session's entry.
  if (found == sessions_.end() || found->second.Session != session) return;
  heldBytes_ = heldBytes_ - found->second.Bytes + bytes;
  found->second.Bytes = bytes;
  found->second.Saved = true;
  found->second.LastUse = ++clock_;
  const std::vector<SessionPtr> letGo = FitLocked(id);
  // The vector is declared after the lock and would be destroyed before it, so without this unlock
  // the sessions would be freed while other calls wait.
  lock.unlock();
}

// The caller must hold sessionsLock_ exclusively. Each round scans for the lowest LastUse among
// saved entries; the stamps come from one growing counter, so they do not tie.
std::vector<SessionStore::SessionPtr> SessionStore::FitLocked(const std::string& keep) {
  std::vector<SessionPtr> letGo;
  while (heldBytes_ > budget_) {
    auto oldest = sessions_.end();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (it->second.Saved && it->first != keep &&
          (oldest == sessions_.end() || it->second.LastUse < oldest->second.LastUse))
        oldest = it;
    // Nothing left may go, so the total can stay above the budget. With a budget of 32 MiB and a
    // kept session of 40 MiB, the other saved sessions go and 40 MiB remain.
    if (oldest == sessions_.end()) break;
    heldBytes_ -= oldest->second.Bytes;
    // A call that still reads it keeps it alive until it is done.
    letGo.push_back(std::move(oldest->second.Session));
    sessions_.erase(oldest);
  }
  return letGo;
}

// Does not renew LastUse, so asking does not protect a session from being let go.
bool SessionStore::Holds(const std::string& id) const {
  std::shared_lock lock(sessionsLock_);
  return sessions_.contains(id);
}

std::uint64_t SessionStore::HeldBytes() const {
  std::shared_lock lock(sessionsLock_);
  return heldBytes_;
}

std::string SessionStore::NewId() {
  // The folders are listed before the lock is taken; the draw then happens under
  // it, so two calls drawing at once never draw one ID.
  const std::set<std::string> folders = UseCase::FreshComparisonId::IdsIn(repository_.Root());
  std::unique_lock lock(sessionsLock_);
  // The folders cover results already on disk, and issued_ covers IDs drawn here whose folder may
  // not exist yet.
  std::string id = Core::Common::ComparisonId::New([&](std::string_view drawn) {
    const std::string text(drawn);
    return folders.contains(text) || issued_.contains(text);
  });
  issued_.insert(id);
  return id;
}

SessionStore::SessionPtr SessionStore::Add(SessionPtr session) {
  // Stamped before it is visible, so no other call reads the stamps half-written.
  session->RefreshSourceStamps();
  // Registered as unsaved, so no other call can push it out before its record exists.
  Put(session->Id, session, false);
  try {
    Save(*session);
  } catch (...) {
    // A failure during a cancelled call is reported as a cancellation, whatever was thrown. Any
    // other failure leaves the session registered with weight 0 and not saved, so it stays in
    // memory until it is forgotten or replaced.
    if (!Core::Common::RunCancellation::IsRequested()) throw;
    Forget(session->Id, session);
    throw Core::Common::OperationCancelled();
  }
  // Saved, its rows and snapshots made: weighed, and from now on it may be let go.
  Weigh(session->Id, session);
  return session;
}

void SessionStore::Forget(const std::string& id, const SessionPtr& session) {
  std::unique_lock lock(sessionsLock_);
  const auto found = sessions_.find(id);
  // Passing the session protects one that has since been registered under the same ID; a null
  // session matches whichever is there.
  if (found == sessions_.end() || (session && found->second.Session != session)) return;
  heldBytes_ -= found->second.Bytes;
  sessions_.erase(found);
}

// ToRecord takes the container and sheets from the session's cache and builds neither, so the
// snapshots come first. After the last check nothing here interrupts the write.
void SessionStore::Save(ComparisonSession& session) {
  session.SetSourcesChangedWhenLoaded(false);
  // Each step takes seconds for a large comparison; a cancelled call stops between them.
  Core::Common::RunCancellation::ThrowIfRequested();
  if (session.Kind == ComparisonKind::Folder || session.Kind == ComparisonKind::Tree)
    Results::SessionSnapshots::BuildContainer(session);
  if (session.Kind == ComparisonKind::Sheet || session.Kind == ComparisonKind::Workbook)
    Results::SessionSnapshots::Build(session);
  Core::Common::RunCancellation::ThrowIfRequested();
  const SessionRecord record = ToRecord(session);
  Core::Common::RunCancellation::ThrowIfRequested();
  repository_.Save(record, session.ResultDir.empty() ? std::nullopt : std::optional<std::string>(session.ResultDir));
}

SessionRecord SessionStore::ToRecord(ComparisonSession& session) const {
  SessionRecord record;
  record.Id = session.Id;
  record.ParentId = session.ParentId;
  record.Kind = session.Kind;
  record.Origin = "mcp";
  record.Options = session.Options;
  record.SrcA = session.SrcA;
  record.SrcB = session.SrcB;
  record.SheetA = session.SheetA;
  record.SheetB = session.SheetB;
  record.SrcO = session.SrcO;
  record.SheetO = session.SheetO;
  // Cached rows are reused; otherwise they are made from the comparison, and a session with
  // neither leaves the record without rows.
  if (auto rows = session.CachedRows())
    record.Rows = std::move(rows);
  else if (session.HasComparison())
    record.Rows = Results::SessionRows::Of(session);
  record.TwoWay = session.TwoWay;
  record.Painted = session.Painted;
  record.Container = session.CachedContainer();
  record.OutputPaths = std::make_shared<const std::vector<std::string>>(session.OutputPaths);
  record.ReportPath = session.ReportPath;
  if (session.Pairing)
    record.Pairing =
        std::make_shared<const std::vector<UseCase::PairLink>>(UseCase::PairLink::ListOf(*session.Pairing));
  record.Summary = Results::ResultBuilder::ShortSummary(session);
  if (auto sheets = session.CachedSheets()) record.Sheets = std::move(sheets);
  return record.Stamped();
}

SessionStore::SessionPtr SessionStore::Get(const std::string& id) {
  {
    // Exclusive even for a hit, because the LastUse stamp is written.
    std::unique_lock lock(sessionsLock_);
    const auto found = sessions_.find(id);
    if (found != sessions_.end()) {
      found->second.LastUse = ++clock_;
      return found->second.Session;
    }
  }
  // The version is peeked first, so a record of another format is refused without being read in
  // full. No lock is held here: two calls may load the same ID at once, and the later Put replaces
  // the earlier entry while both callers keep a usable session.
  const std::optional<int> version = repository_.PeekFormatVersion(id);
  std::optional<SessionRecord> record;
  if (version == SessionRecord::CurrentFormatVersion) {
    if (const auto path = repository_.RecordPath(id)) record = UseCase::SessionRepository::TryRead(*path);
  }
  if (!version) RefuseId(id, kNotFound);
  // The version could be peeked but the record had no path or could not be read, for instance
  // because its folder was deleted in between.
  if (*version == SessionRecord::CurrentFormatVersion && !record) RefuseId(id, kNotFound);
  if (*version == -1) RefuseId(id, kBroken);
  if (*version != SessionRecord::CurrentFormatVersion) RefuseId(id, kOtherVersion);
  // Here the version is the current one and the record is present, so it can be dereferenced.
  if (!record->IsComplete()) RefuseId(id, kBroken);
  if (!record->IsCurrentFormat()) RefuseId(id, kOtherVersion);
  SessionPtr session = ColdLoad(*record);
  Put(id, session, true);
  return session;
}

// The counterpart of ToRecord. ResultDir stays empty, and an absent ID or list of output paths
// becomes an empty one.
SessionStore::SessionPtr SessionStore::ColdLoad(const SessionRecord& record) {
  auto session = std::make_shared<ComparisonSession>();
  session->Id = record.Id.value_or("");
  session->ParentId = record.ParentId;
  session->Kind = record.Kind;
  session->ResultDir.clear();
  session->Options = record.Options;
  session->SrcA = record.SrcA;
  session->SrcB = record.SrcB;
  session->SheetA = record.SheetA;
  session->SheetB = record.SheetB;
  session->SrcO = record.SrcO;
  session->SheetO = record.SheetO;
  session->SetRows(record.Rows);
  session->TwoWay = record.TwoWay;
  session->Painted = record.Painted;
  session->SetSheets(record.Sheets);
  session->SetContainer(record.Container);
  session->OutputPaths = record.OutputPaths ? *record.OutputPaths : std::vector<std::string>{};
  session->ReportPath = record.ReportPath;
  session->Pairing = record.ToPairing();
  // Evaluated at load time and kept on the session; Save sets it back to false for a fresh
  // comparison.
  session->SetSourcesChangedWhenLoaded(record.SourcesChanged());
  // MinTime stands for no save time; ComparedAtUtc then keeps its initial value.
  if (record.SavedAtUtc != SessionRecord::MinTime()) session->ComparedAtUtc = record.SavedAtUtc;
  return session;
}

// The local object's destructor does the forgetting, so it runs on return and on an exception
// alike. It runs after the deletion and thus also drops sessions that other calls loaded
// meanwhile. issued_ is kept, so IDs already used by this process are not drawn again.
std::pair<std::vector<std::string>, int> SessionStore::DeleteAll(int& outside) {
  // Sessions and passwords are forgotten whatever the deletion gives.
  struct Forget {
    SessionStore& store;
    ~Forget() {
      {
        std::unique_lock lock(store.sessionsLock_);
        store.sessions_.clear();
        store.heldBytes_ = 0;
      }
      std::unique_lock lock(store.passwordsLock_);
      store.remembered_.clear();
    }
  } forget{*this};
  UseCase::WorkFolderCleanup cleanup = UseCase::WorkFolders::DeleteAll(repository_.Root());
  outside = cleanup.OutsideCount;
  return {std::move(cleanup.DeletedIds), cleanup.FailedCount};
}

}  // namespace Ruvex::Mcp::Sessions
