/*
 * Keeps the sheet pairing and adjustments of one file pair in step with its two workbooks. Sheets
 * are addressed by index into the name and kind lists, so lists, pairing and adjustment keys have
 * to change together. The constructor and a refresh that finds other sheets load the lists first
 * and pair them afterwards. The automatic result is kept beside the current pairing, so a user's
 * change can be told from it.
 */
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"

#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.UseCase/Runners/AdjustmentCarryOver.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"

using Ruvex::Core::Comparison::SheetPairAdjustments;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Matching::Pairings;

namespace Ruvex::UseCase {

namespace {

Pairing PairSheetLists(const std::vector<std::string>& namesA, const std::vector<Core::Model::SheetKind>& kindsA,
                       const std::vector<std::string>& namesB, const std::vector<Core::Model::SheetKind>& kindsB,
                       Core::Matching::IMatcher<std::string>& matcher) {
  return Pairings::PairWithinKinds(namesA, kindsA, namesB, kindsB, matcher);
}

}  // namespace

std::shared_ptr<FileSheetEdit> FileSheetEdit::Create(const std::string& pathA, const std::string& pathB,
                                                     const Options& options, const OptText& passwordA,
                                                     const OptText& passwordB) {
  // Stamping comes before reading: a file saved during the read then differs from its stamp, and
  // the next Refresh reads it again. Stamped afterwards, the old sheet list would pass as current.
  auto stampA = SourceStamp::Capture(pathA);
  auto stampB = SourceStamp::Capture(pathB);
  const auto infosA = Excel::ExcelReader::ReadSheetInfos(pathA, passwordA);
  const auto infosB = Excel::ExcelReader::ReadSheetInfos(pathB, passwordB);
  return std::make_shared<FileSheetEdit>(pathA, pathB, infosA, infosB, stampA, stampB, options);
}

FileSheetEdit::FileSheetEdit(std::string pathA, std::string pathB, const std::vector<Excel::SheetInfo>& infosA,
                             const std::vector<Excel::SheetInfo>& infosB, SourceStamp stampA, SourceStamp stampB,
                             const Options& options)
    : srcA_(std::move(pathA)), srcB_(std::move(pathB)), stampA_(stampA), stampB_(stampB) {
  // The lists must be filled before SetToAuto, which pairs from the members and not from the
  // infos.
  SetSheets(infosA, infosB);
  SetToAuto(options);
}

void FileSheetEdit::SetSheets(const std::vector<Excel::SheetInfo>& infosA,
                              const std::vector<Excel::SheetInfo>& infosB) {
  namesA_.clear();
  kindsA_.clear();
  namesB_.clear();
  kindsB_.clear();
  for (const auto& info : infosA) {
    namesA_.push_back(info.Name);
    kindsA_.push_back(info.Kind);
  }
  for (const auto& info : infosB) {
    namesB_.push_back(info.Name);
    kindsB_.push_back(info.Kind);
  }
}

std::pair<Pairing, bool> FileSheetEdit::AutoPairing(const std::vector<std::string>& namesA,
                                                    const std::vector<Core::Model::SheetKind>& kindsA,
                                                    const std::vector<std::string>& namesB,
                                                    const std::vector<Core::Model::SheetKind>& kindsB,
                                                    const Options& options) {
  auto matcher = BookComparisonRunner::SheetNameMatcher(options);
  Pairing pairing = PairSheetLists(namesA, kindsA, namesB, kindsB, *matcher);
  // Asked only after the pairing has run, since the fallback happens while the matcher works.
  const bool fellBack = ReportFuzzyFallbackOfMatchers(0, {matcher.get()});
  return {std::move(pairing), fellBack};
}

void FileSheetEdit::SetToAuto(const Options& options) {
  auto [pairing, fellBack] = AutoPairing(namesA_, kindsA_, namesB_, kindsB_, options);
  // Copied first, then moved: both members start out equal, and the moved-from local is not read
  // again.
  autoPairing_ = pairing;
  pairing_ = std::move(pairing);
  // Remembered so that HasManualEdits knows which setting autoPairing_ was made under.
  autoFuzzy_ = options.EnableFuzzyNameMatching;
  fellBack_ = fellBack;
}

void FileSheetEdit::ConfirmPairing(Pairing pairing) {
  // autoPairing_ keeps the automatic result, so a confirmed pairing that differs from it still
  // counts as a manual edit.
  pairing_ = std::move(pairing);
  confirmed_ = true;
}

void FileSheetEdit::RetryFuzzyMatchingIfAbandoned(const Options& options) {
  if (!fellBack_ || confirmed_) return;
  SetToAuto(options);
  // The new pairing may no longer match some index pairs, and their adjustments would otherwise
  // stay behind.
  PruneAdjustmentsToPairing();
}

// Adjustments count as edits whatever the pairing. Under the same fuzzy setting the stored
// automatic pairing is the yardstick. Otherwise the sheets are matched afresh: if it was made with
// fuzzy on and the options now say off, an untouched pairing counts as manual unless matching
// without fuzzy gives the same one.
bool FileSheetEdit::HasManualEdits(const Options& options) const {
  if (!adjustments_.empty()) return true;
  if (options.EnableFuzzyNameMatching == autoFuzzy_) return pairing_ != autoPairing_;
  auto matcher = BookComparisonRunner::SheetNameMatcher(options);
  return pairing_ != PairSheetLists(namesA_, kindsA_, namesB_, kindsB_, *matcher);
}

SourceRefresh FileSheetEdit::Refresh(const Options& options, const OptText& passwordA, const OptText& passwordB) {
  if (stampA_.IsCurrent(srcA_) && stampB_.IsCurrent(srcB_)) return SourceRefresh::Unchanged;
  // Stamps and infos go into locals until both reads have succeeded, so an exception from either
  // leaves the members as they were.
  auto stampA = SourceStamp::Capture(srcA_);
  auto stampB = SourceStamp::Capture(srcB_);
  const auto infosA = Excel::ExcelReader::ReadSheetInfos(srcA_, passwordA);
  const auto infosB = Excel::ExcelReader::ReadSheetInfos(srcB_, passwordB);
  stampA_ = stampA;
  stampB_ = stampB;
  const auto same = [](const std::vector<Excel::SheetInfo>& infos, const std::vector<std::string>& names,
                       const std::vector<Core::Model::SheetKind>& kinds) {
    // The size check also guards the index into names and kinds below.
    if (infos.size() != names.size()) return false;
    for (std::size_t i = 0; i < infos.size(); ++i)
      if (infos[i].Name != names[i] || infos[i].Kind != kinds[i]) return false;
    return true;
  };
  // Order counts too: the same sheets in another order are a change, because pairing and
  // adjustments refer to positions. With equal lists the pairing, confirmation and adjustments
  // stay, and only the stamps are renewed.
  if (same(infosA, namesA_, kindsA_) && same(infosB, namesB_, kindsB_)) return SourceRefresh::SameSheets;
  // The adjustments are still keyed by the old positions, so the old names must be saved before
  // SetSheets overwrites them.
  const auto oldNamesA = namesA_;
  const auto oldNamesB = namesB_;
  SetSheets(infosA, infosB);
  SetToAuto(options);
  confirmed_ = false;
  // Runs last because it needs the new names and the new pairing_ from SetToAuto to move the keys
  // over.
  adjustments_ = AdjustmentCarryOver::BySheetName(adjustments_, oldNamesA, oldNamesB, namesA_, namesB_, pairing_);
  return SourceRefresh::SheetsChanged;
}

const SheetPairAdjustments& FileSheetEdit::AdjustmentsFor(int a, int b) const {
  const auto it = adjustments_.find({a, b});
  return it == adjustments_.end() ? SheetPairAdjustments::Empty() : it->second;
}

void FileSheetEdit::SetAdjustments(int a, int b, const SheetPairAdjustments& adjustments) {
  // Empty adjustments are removed and not stored, because HasManualEdits takes a map with entries
  // as an edit.
  if (adjustments.IsEmpty())
    adjustments_.erase({a, b});
  else
    adjustments_[{a, b}] = adjustments;
}

void FileSheetEdit::PruneAdjustmentsToPairing() {
  if (adjustments_.empty()) return;
  const auto matched = Pairings::MatchedSet(pairing_);
  std::erase_if(adjustments_, [&](const auto& entry) { return !matched.contains(entry.first); });
}

FileSheetEdit::Options FileSheetEdit::OptionsWithAdjustments(const Options& options) const {
  return SheetPairAdjustments::ApplyPerSheet(options, pairing_, namesA_, adjustments_);
}

FileEditState FileSheetEdit::CaptureState() const {
  return FileEditState{Core::Common::SharedCollection<Pairing>(pairing_),
                       Core::Common::SharedCollection<Core::Comparison::SheetPairAdjustmentsMap>(adjustments_),
                       confirmed_};
}

// Sheet lists, stamps and the automatic pairing are left alone. The restored indexes fit only the
// sheet lists that were in place at the capture.
void FileSheetEdit::RestoreState(const FileEditState& state) {
  pairing_ = *state.SheetPairing;
  confirmed_ = state.PairingConfirmed;
  adjustments_ = *state.Adjustments;
}

}  // namespace Ruvex::UseCase
