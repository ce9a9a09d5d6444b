/*
 * Carries one pair's edit through the three steps, with edit_ deciding whether a read is due:
 * Begin fills it on a hit in the table, and Read creates it only while it is null.
 */
#include "RuvexGui/ViewModels/FileEditFetch.h"

namespace Ruvex::Gui {

FileEditFetch FileEditFetch::Begin(BeginRequest request) {
  auto& [edits, options, a, b, pathA, pathB, passwordA, passwordB] = request;
  FileEditFetch fetch;
  fetch.key_ = {a, b};
  if (const auto it = edits.find(fetch.key_); it != edits.end()) {
    it->second->RetryFuzzyMatchingIfAbandoned(options);
    fetch.edit_ = it->second;
    return fetch;
  }
  fetch.pathA_ = std::move(pathA);
  fetch.pathB_ = std::move(pathB);
  fetch.passwordA_ = std::move(passwordA);
  fetch.passwordB_ = std::move(passwordB);
  fetch.options_ = options;
  return fetch;
}

void FileEditFetch::Read() {
  if (!edit_) edit_ = UseCase::FileSheetEdit::Create(pathA_, pathB_, options_, passwordA_, passwordB_);
}

std::shared_ptr<UseCase::FileSheetEdit> FileEditFetch::Finish(UseCase::FileEditMap& edits) {
  Read();
  // emplace leaves an existing entry alone, so of two overlapping fetches the later one drops its
  // own edit and returns the kept one.
  const auto [it, inserted] = edits.emplace(key_, edit_);
  return it->second;
}

}  // namespace Ruvex::Gui
