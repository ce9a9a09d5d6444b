/*
 * Finds the format version of a stored record without building the record. The ID is resolved to a
 * path, the file is opened, and a token parse feeds a scanner that breaks off as soon as the
 * answer is known. Breaking off looks like a failed parse to the caller, so the outcome is judged
 * in a fixed order: the scanner's answer, then a parse failure, then the kind of document seen.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::UseCase {

namespace {

constexpr std::size_t kPeekBufferBytes = 16384;

// Follows the token stream until the value of the top-level "FormatVersion"
// and stops the parser there, so a record of any length costs one buffer.
class FormatVersionScan {
 public:
  std::optional<int> Answer() const { return answer_; }
  bool Started() const { return started_; }
  bool IsObject() const { return isObject_; }
  const std::string& Error() const { return error_; }

  bool null() { return Value(std::nullopt); }
  bool boolean(bool) { return Value(std::nullopt); }
  bool number_integer(Json::number_integer_t value) {
    return Value(value >= INT_MIN && value <= INT_MAX ? std::optional<int>(static_cast<int>(value)) : std::nullopt);
  }
  // The range test comes before the cast: 4294967298 ends as -1, where a bare cast would turn it
  // into 2 and pass for a real version.
  bool number_unsigned(Json::number_unsigned_t value) {
    return Value(value <= static_cast<Json::number_unsigned_t>(INT_MAX) ? std::optional<int>(static_cast<int>(value))
                                                                        : std::nullopt);
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return Value(std::nullopt); }
  bool string(Json::string_t&) { return Value(std::nullopt); }
  bool binary(Json::binary_t&) { return Value(std::nullopt); }

  bool start_object(std::size_t) {
    if (!Start(true)) return false;
    ++depth_;
    return true;
  }
  bool start_array(std::size_t) {
    if (!Start(false)) return false;
    ++depth_;
    return true;
  }
  bool end_object() { return End(); }
  bool end_array() { return End(); }

  bool key(Json::string_t& name) {
    // Set anew at each key, so it holds only for the value right after it. Depth 1 is the inside
    // of the outermost object; a key of the same name in a nested object is passed over.
    expectVersion_ = isObject_ && depth_ == 1 && name == "FormatVersion";
    return true;
  }

  // Keeps the parser's message for the exception that PeekFormatVersion throws; returning false
  // ends the parse.
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    error_ = e.what();
    return false;
  }

 private:
  // A container token: the first token of the document, or a version value
  // that is no number.
  bool Start(bool object) {
    if (!started_) {
      started_ = true;
      isObject_ = object;
      return true;
    }
    // An object or array as the version answers -1 before its contents are read.
    if (expectVersion_) return Stop(-1);
    return true;
  }

  bool End() {
    --depth_;
    return true;
  }

  // A scalar token; `number` holds it when it is a 32-bit integer.
  bool Value(std::optional<int> number) {
    // A scalar as the whole document leaves isObject_ false, so a file holding just null ends as
    // -1.
    if (!started_) {
      started_ = true;
      return true;
    }
    if (expectVersion_) return Stop(number.value_or(-1));
    return true;
  }

  // The false return travels through the token handler to the parser, which stops reading there.
  bool Stop(int answer) {
    answer_ = answer;
    return false;
  }

  bool started_ = false;
  bool isObject_ = false;
  bool expectVersion_ = false;
  int depth_ = 0;
  std::optional<int> answer_;
  std::string error_;
};

}  // namespace

// For "3kq9-oa" this finds the folder of "3kq9" and names "session-oa.json" in it.
std::optional<std::string> SessionRepository::RecordPath(std::string_view id) const {
  std::string plainId;
  std::optional<std::string> suffix;
  if (!Core::Common::ComparisonId::TryParse(id, plainId, suffix)) return std::nullopt;
  std::optional<std::string> folder;
  try {
    folder = FindResultDir(id);
  } catch (const std::system_error&) {
    return std::nullopt;  // a root that cannot be listed holds no record we can reach
  }
  if (!folder) return std::nullopt;
  return (std::filesystem::path(*folder) / RecordFileNameOf(suffix)).string();
}

std::optional<int> SessionRepository::PeekFormatVersion(std::string_view id) const {
  const auto path = RecordPath(id);
  if (!path) return std::nullopt;
  struct stat st {};
  // Tested before the open, because opening a named pipe for reading would wait until a writer
  // appears.
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Copied at once, since building the message may overwrite errno.
    const int error = errno;
    if (error == EACCES || error == EPERM)
      throw std::system_error(error, std::generic_category(), "cannot open " + *path);
    return std::nullopt;
  }
  // The buffer owns the descriptor and closes it on every way out, exceptions included.
  __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in, kPeekBufferBytes);
  std::istream in(&buffer);
  try {
    return PeekFormatVersion(in);
  } catch (const Core::Common::FormatException&) {
    return std::nullopt;
  }
}

std::optional<int> SessionRepository::PeekFormatVersion(std::istream& in) {
  FormatVersionScan scan;
  const bool whole = Json::sax_parse(in, &scan, Json::input_format_t::json, true);
  // Must come before the test of `whole`: a scan that found its answer has stopped the parser, so
  // `whole` is false then as well.
  if (scan.Answer()) return scan.Answer();
  if (!whole) {
    if (in.bad()) return std::nullopt;  // the file could not be read to its end
    throw Core::Common::FormatException("session record is no JSON: " + scan.Error());
  }
  if (!scan.Started()) return std::nullopt;
  // {"Id":"3kq9"} gives 0, [1] gives -1.
  return scan.IsObject() ? 0 : -1;
}

}  // namespace Ruvex::UseCase
