#pragma once
// A compact JSON writer that streams its text to a sink in chunks, so that a
// large document is never held whole: no white space, keys in the order they
// are written, minimal escaping (quotation mark, backslash and control
// characters; every other character stays UTF-8, invalid UTF-8 becomes
// U+FFFD), and numbers in their shortest form that reads back to the same
// value (1, 0.25, 1E-05).
//
// The caller keeps the structure well formed; the writer only places commas
// and colons.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Results/OptionalText.h"

namespace Ruvex::UseCase {

class JsonWriter {
 public:
  using Sink = std::function<void(std::string_view)>;

  // Text reaches the sink in pieces of about `chunkSize` bytes, and on Flush.
  explicit JsonWriter(Sink sink, std::size_t chunkSize = 4096);

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);

  void Null();
  void Bool(bool value);
  void Integer(std::int64_t value);
  // Throws ArgumentException for NaN and infinities, before anything is written.
  void Number(double value);
  void String(std::string_view value);

  void String(const std::string& value) { String(std::string_view(value)); }
  void String(const char* value) { String(std::string_view(value)); }
  void String(const std::optional<std::string>& value) { value ? String(std::string_view(*value)) : Null(); }
  void String(const OptionalText& value) { value ? String(std::string_view(*value)) : Null(); }
  void Bool(const std::optional<bool>& value) { value ? Bool(*value) : Null(); }

  // Text that is already JSON, as it is: the caller places any commas in it.
  // The next value written after it gets a comma.
  void Raw(std::string_view json);

  // Hands everything written so far to the sink.
  void Flush();

  // "1", "0.5", "1E-05", "1.2345678901234568E+20": the shortest digits that read
  // back to the same double, in fixed notation for decimal exponents -4 to 14.
  static std::string NumberText(double value);

 private:
  void BeforeValue();
  void Put(std::string_view text);
  void PutQuoted(std::string_view text);

  Sink sink_;
  std::size_t chunkSize_;
  std::string buffer_;
  bool needComma_ = false;
};

// The compact text of whatever `write` writes, as one string (for small documents and tests).
std::string JsonText(const std::function<void(JsonWriter&)>& write);

}  // namespace Ruvex::UseCase
