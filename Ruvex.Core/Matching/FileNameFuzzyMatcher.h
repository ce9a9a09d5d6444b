#pragma once
// Pairs file names of two folders: equal names first, then similar ones. The
// name without its extension is judged like a sheet name; a different
// extension (ignoring case) adds 1, so Book1.xlsx still pairs with Book1.xlsm.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Ruvex.Core/Matching/ExactFirstStringMatcher.h"
#include "Ruvex.Core/Matching/IFuzzyFallbackCounter.h"
#include "Ruvex.Core/Matching/IMatcher.h"

namespace Ruvex::Core::Matching {

class FileNameFuzzyMatcher : public IMatcher<std::string>, public IFuzzyFallbackCounter {
 public:
  FileNameFuzzyMatcher();

  Pairing MakePairs(std::span<const std::string> namesA, std::span<const std::string> namesB) override;
  std::int32_t FuzzyFallbacks() const override { return matcher_->FuzzyFallbacks(); }
  std::exception_ptr LastFuzzyFallbackCause() const override { return matcher_->LastFuzzyFallbackCause(); }

  // Code points of the stem, at least 1.
  static std::int32_t GapCost(std::string_view fileName);
  static std::int32_t Diff(std::string_view s, std::string_view t);

 private:
  std::shared_ptr<ExactFirstStringMatcher> matcher_;
};

}  // namespace Ruvex::Core::Matching
