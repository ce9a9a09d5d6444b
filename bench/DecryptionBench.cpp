// Opening an agile-encrypted 100,000 x 20 workbook (SHA-512, 100,000 spins,
// AES-256) three times in one decryption reuse scope, as a comparison run
// opens each book (sheet list, sheets, extras), against the unprotected read.
// Separate figures for the key derivation alone and for the package
// decryption (derivation, HMAC check, AES) alone. The encrypted copy is made
// once by the fixture script's encryptor and kept in the temporary folder.
// Counter: key derivations per iteration (1 with a scope, 3 without).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "BookRunPair.h"
#include "Ruvex.Excel/Crypto/PackageEncryption.h"
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using Ruvex::Excel::WorkbookCrypto;

// Written byte for byte to the encryptor's password file and given unchanged to the reader, with
// one letter outside ASCII. A new value needs the kept a-agile.xlsx deleted, since MakeBooks
// reuses that file without trying the password on it.
const std::string kPassword = "bench-Pässwort";

struct Books {
  std::string Plain;
  std::string Encrypted;
};

// The static local runs the lambda once per process, so repeated benchmarks share one pair of
// paths. Callers take it before their timed loop, which keeps the making of the books out of the
// figures. A throw leaves the static unset, and the next call tries again.
const Books& MakeBooks() {
  static const Books books = [] {
    Books made;
    made.Plain = BookRunPair::Make().first;
    const fs::path encrypted = fs::path(made.Plain).parent_path() / "a-agile.xlsx";
    made.Encrypted = encrypted.string();
    if (fs::exists(encrypted)) return made;
    const fs::path passwordFile = encrypted.string() + ".password";
    // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before
    // the script opens it. No newline is added to the password.
    std::ofstream(passwordFile) << kPassword;
    fs::permissions(passwordFile, fs::perms::owner_read | fs::perms::owner_write);
    const auto outcome = Ruvex::UseCase::ProcessRunner::Run(
        "/usr/bin/python3",
        {std::string(RUVEX_SOURCE_DIR) + "/Ruvex.Excel/tests/fixtures/make_protected_fixtures.py", "encrypt-agile",
         made.Plain, made.Encrypted, passwordFile.string()},
        std::chrono::minutes(10));
    // Removed before the outcome is checked, so that the throw for a failed encryptor does not
    // leave the password file behind.
    fs::remove(passwordFile);
    if (!outcome.Succeeded()) throw std::runtime_error("the encryptor failed: " + outcome.StdErr);
    return made;
  }();
  return books;
}

// Reads the whole book and sums the cells of its sheets; the sum gives DoNotOptimize a result that
// depends on every sheet. Plain books pass nullopt as the password.
std::size_t ReadAll(const std::string& path, const std::optional<std::string>& password) {
  Ruvex::Excel::BookReadDiagnostics diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty();
  bool uses1904 = false;
  std::size_t cells = 0;
  for (const auto& sheet : Ruvex::Excel::ExcelReader::ReadSheets(path, false, password, diagnostics, uses1904)) {
    cells += sheet->Cells().size();
  }
  return cells;
}

// Gives the bytes of one stream directly under the root of the compound file. The name must exist
// there, since the result of Find is dereferenced at once.
std::string StreamOf(const std::string& path, const char* name) {
  auto file = WorkbookCrypto::OpenCfbFile(path);
  return file->ReadStream(*file->Find(file->Root(), name));
}

// `before` is the count taken just ahead of the timed loop, and this call follows the loop.
// kAvgIterations divides the difference by the iterations: a count grown by 12 over 4 iterations
// shows as 3.
void Derivations(benchmark::State& state, std::uint64_t before) {
  state.counters["derivations"] =
      benchmark::Counter(static_cast<double>(Ruvex::Excel::Crypto::PasswordKeyDerivation::Count() - before),
                         benchmark::Counter::kAvgIterations);
}

void BM_PlainReadOnce(benchmark::State& state) {
  const Books& books = MakeBooks();
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(books.Plain, std::nullopt));
}

void BM_PlainReadThreeTimes(benchmark::State& state) {
  const Books& books = MakeBooks();
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) benchmark::DoNotOptimize(ReadAll(books.Plain, std::nullopt));
  }
}

void BM_KeyDerivation(benchmark::State& state) {
  // Reading the stream and parsing it stay outside the loop, so that only KeyFor is timed.
  const auto encryption =
      Ruvex::Excel::Crypto::PackageEncryption::Read(StreamOf(MakeBooks().Encrypted, "EncryptionInfo"));
  const std::uint64_t before = Ruvex::Excel::Crypto::PasswordKeyDerivation::Count();
  for (auto _ : state) benchmark::DoNotOptimize(encryption->KeyFor(kPassword).has_value());
  Derivations(state, before);
}

void BM_DecryptPackage(benchmark::State& state) {
  // The container is opened once, ahead of the loop, so that opening it is not part of the figure.
  const auto file = WorkbookCrypto::OpenCfbFile(MakeBooks().Encrypted);
  for (auto _ : state) benchmark::DoNotOptimize(WorkbookCrypto::DecryptPackage(*file, "bench", kPassword).size());
}

void BM_EncryptedReadOnce(benchmark::State& state) {
  const Books& books = MakeBooks();
  const std::uint64_t before = Ruvex::Excel::Crypto::PasswordKeyDerivation::Count();
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(books.Encrypted, kPassword));
  Derivations(state, before);
}

void BM_EncryptedReadThreeTimesWithoutScope(benchmark::State& state) {
  const Books& books = MakeBooks();
  const std::uint64_t before = Ruvex::Excel::Crypto::PasswordKeyDerivation::Count();
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) benchmark::DoNotOptimize(ReadAll(books.Encrypted, kPassword));
  }
  Derivations(state, before);
}

void BM_EncryptedReadThreeTimesInOneScope(benchmark::State& state) {
  const Books& books = MakeBooks();
  const std::uint64_t before = Ruvex::Excel::Crypto::PasswordKeyDerivation::Count();
  for (auto _ : state) {
    // Opened inside the loop, so that each iteration pays for its own first derivation; one scope
    // around the loop would let later iterations reuse the key and pull the counter below 1. It
    // needs a name, since an unnamed temporary would end before the reads begin.
    auto scope = WorkbookCrypto::BeginDecryptionReuse();
    for (int k = 0; k < 3; ++k) benchmark::DoNotOptimize(ReadAll(books.Encrypted, kPassword));
  }
  Derivations(state, before);
}

// On a shared machine the best of several runs is the figure to compare.
double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Shared by all the benchmarks here so that their rows compare: wall time instead of the main
// thread's CPU time, and five repetitions, whose values Least reduces to an extra "min" row.
void Configure(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Least);
}

BENCHMARK(BM_PlainReadOnce)->Apply(Configure);
BENCHMARK(BM_PlainReadThreeTimes)->Apply(Configure);
BENCHMARK(BM_KeyDerivation)->Apply(Configure);
BENCHMARK(BM_DecryptPackage)->Apply(Configure);
BENCHMARK(BM_EncryptedReadOnce)->Apply(Configure);
// Differs from the next one by the reuse scope alone, so the gap between their times is what the
// scope saves over three reads.
BENCHMARK(BM_EncryptedReadThreeTimesWithoutScope)->Apply(Configure);
BENCHMARK(BM_EncryptedReadThreeTimesInOneScope)->Apply(Configure);

}  // namespace
