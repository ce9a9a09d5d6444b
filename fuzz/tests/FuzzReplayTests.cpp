// The committed inputs of one fuzz target replayed through its entry point:
// its seeds and every input with which fuzzing once found a fault must end
// in a result or a workbook error, under the sanitizers of the test build.
// Built once per target, with that target's LLVMFuzzerTestOneInput
// (RUVEX_FUZZ_TARGET names it; RUVEX_FUZZ_DIR is the fuzz folder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const fs::path& folder) {
  std::vector<fs::path> inputs;
  if (!fs::is_directory(folder)) return inputs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Replay(const fs::path& folder) {
  for (const fs::path& input : InputsOf(folder)) {
    SCOPED_TRACE(input.string());
    const std::vector<std::uint8_t> bytes = Bytes(input);
    EXPECT_NO_THROW(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()));
  }
}

const fs::path kRoot(RUVEX_FUZZ_DIR);

TEST(FuzzReplay, Seeds) {
  const fs::path folder = kRoot / "corpus" / RUVEX_FUZZ_TARGET;
  // A target without seeds would fuzz from nothing and replay nothing.
  ASSERT_FALSE(InputsOf(folder).empty()) << "no seeds in " << folder;
  Replay(folder);
}

TEST(FuzzReplay, Regressions) { Replay(kRoot / "regressions" / RUVEX_FUZZ_TARGET); }

}  // namespace
