#pragma once
// A JSON document as hand-edited configuration files hold it: read with "//"
// and "/* */" comments and trailing commas, nesting capped, and written back
// indented by two blanks with every member in its place. Scalars and member
// names keep the exact text they were read with, so a number written "1e3"
// or a string with escapes comes back byte for byte; only values set here
// are written fresh. Comments are not kept. A string must be whole UTF-8:
// the bytes of a scalar go back into the file unchanged.

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ruvex::Gui::AiIntegration {

// Malformed text, text nesting deeper than the cap, or a document that is
// not what the caller needs.
class JsonConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsoncValue {
 public:
  enum class Kind { Object, Array, String, Number, Literal };

  struct Member {
    std::string Name;     // decoded
    std::string RawName;  // the quoted text as read or written
    std::unique_ptr<JsoncValue> Value;
  };

  static JsoncValue NewObject();
  static JsoncValue NewString(std::string_view text);

  Kind GetKind() const { return kind_; }
  bool IsObject() const { return kind_ == Kind::Object; }
  bool IsString() const { return kind_ == Kind::String; }
  // The decoded text of a string value; throws JsonConfigError for other kinds.
  std::string StringValue() const;

  // Objects only: the member of that name, or null.
  JsoncValue* Find(std::string_view name);
  const JsoncValue* Find(std::string_view name) const;
  // Replaces the value in the member's place, or adds the member at the end.
  JsoncValue& Set(std::string_view name, JsoncValue value);
  bool Remove(std::string_view name);
  const std::vector<Member>& Members() const { return members_; }

 private:
  friend class JsoncDocument;
  friend class JsoncReader;
  Kind kind_ = Kind::Literal;
  std::string raw_;      // scalars: the token as read or written
  std::string decoded_;  // strings: the text the token stands for
  std::vector<Member> members_;
  std::vector<JsoncValue> items_;
};

class JsoncDocument {
 public:
  static constexpr int MaxDepth = 64;

  // Throws JsonConfigError with the line and column of the fault.
  static JsoncValue Parse(std::string_view text);
  // Two blanks per level, "\n" between lines, none at the end.
  static std::string Write(const JsoncValue& value);
  // A JSON string literal: quotation mark, backslash and control characters
  // escaped, every other character written as it is.
  static std::string Quote(std::string_view text);

 private:
  static void WriteValue(const JsoncValue& value, int level, std::string& out);
};

}  // namespace Ruvex::Gui::AiIntegration
