/*
 * Builds a stack text from an exception's type names and from those parts of a captured stack that
 * match a known frame form. Build writes the outer type, then the types of the nested failures,
 * then lets AppendFrames go through the captured text line by line. Each line is offered to the
 * frame parsers in turn, which rebuild it from the pieces they recognised instead of copying it; a
 * line that none accepts is left out. Types are found by rethrowing the exception and asking the
 * C++ runtime, so no message is read.
 */
#include "Ruvex.UseCase/Telemetry/SafeStackTrace.h"
#include "Ruvex.Core/Text/Trim.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeinfo>

namespace Ruvex::UseCase::Telemetry {

namespace {

// Longer lines are no frames worth keeping.
constexpr std::size_t kMaxFrameLine = 2048;

// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. A name it
// cannot decode is returned as it came.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

// The nesting wrapper of std::throw_with_nested is an implementation detail, not the failure's type.
std::string Unwrapped(std::string name) {
  // The wrapper has 23 characters, so "std::_Nested_exception<Foo>" with 27 keeps 27 - 23 - 1 = 3
  // of them: "Foo".
  constexpr std::string_view wrapper = "std::_Nested_exception<";
  if (name.starts_with(wrapper) && name.ends_with('>'))
    return name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
  return name;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Neither this set nor the one for parameters holds a slash, backslash or colon, so a path cannot
// pass as a method or its arguments.
bool IsMethodChar(char c) { return IsAlnum(c) || std::string_view("_.<>`$+,[]|~-").find(c) != std::string_view::npos; }
bool IsParameterChar(char c) {
  return IsAlnum(c) || std::string_view("_.<>`$+,[]|&* ").find(c) != std::string_view::npos;
}

// Reads one frame line piece by piece; every Take consumes only on success.
class Line {
 public:
  explicit Line(std::string_view text) : text_(text) {}
  std::string_view Rest() const { return text_; }
  bool Take(std::string_view literal) {
    if (!text_.starts_with(literal)) return false;
    text_.remove_prefix(literal.size());
    return true;
  }
  // May take nothing and return an empty view, so callers that need at least one character test
  // for that.
  template <class Pred>
  std::string_view TakeWhile(Pred pred) {
    std::size_t n = 0;
    while (n < text_.size() && pred(text_[n])) ++n;
    const auto taken = text_.substr(0, n);
    text_.remove_prefix(n);
    return taken;
  }
  // "0x" and at least one hexadecimal digit.
  std::optional<std::string_view> TakeHexOffset() {
    if (!text_.starts_with("0x")) return std::nullopt;
    std::size_t n = 2;
    while (n < text_.size() && IsHex(text_[n])) ++n;
    if (n == 2) return std::nullopt;
    const auto taken = text_.substr(0, n);
    text_.remove_prefix(n);
    return taken;
  }
  bool AtEndAfterBlanks() const { return Ruvex::Core::Text::TrimAsciiSpace(text_).empty(); }

 private:
  std::string_view text_;
};

// "at Namespace.Type.Method(Args) + 0x1f in /path/file.cs:line 12": the method part only.
std::optional<std::string> ManagedFrame(std::string_view text) {
  Line line(Ruvex::Core::Text::TrimAsciiSpace(text));
  if (!line.Take("at ")) return std::nullopt;
  const auto method = line.TakeWhile(IsMethodChar);
  if (method.empty() || !line.Take("(")) return std::nullopt;
  const auto parameters = line.TakeWhile(IsParameterChar);
  if (!line.Take(")")) return std::nullopt;
  // Once " + " is consumed an offset must follow, or the line is refused. The offset is checked
  // but not kept.
  if (line.Take(" + ") && !line.TakeHexOffset()) return std::nullopt;
  if (line.Take(" in ")) {
    const std::string_view rest = line.Rest();
    const std::size_t mark = rest.rfind(":line ");
    if (mark == std::string_view::npos) return std::nullopt;
    const std::string_view number = rest.substr(mark + 6);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return std::string(method) + "(" + std::string(parameters) + ")";
  }
  if (!line.AtEndAfterBlanks()) return std::nullopt;
  return std::string(method) + "(" + std::string(parameters) + ")";
}

// "at module!<BaseAddress>+0x1234" and our own "at <native>+0x1234": the offset only.
std::optional<std::string> NativeOffset(std::string_view text) {
  Line line(Ruvex::Core::Text::TrimAsciiSpace(text));
  if (!line.Take("at ")) return std::nullopt;
  if (!line.Take("<native>+")) {
    // The module name is consumed only to reach the marker behind it: "at
    // m.so!<BaseAddress>+0x1234" yields "0x1234".
    if (line.TakeWhile([](char c) { return !IsBlank(c) && c != '!'; }).empty() || !line.Take("!<BaseAddress>+"))
      return std::nullopt;
  }
  const auto offset = line.TakeHexOffset();
  if (!offset || !line.AtEndAfterBlanks()) return std::nullopt;
  return std::string(*offset);
}

// Our own captured frames, "at Ns::function(args) + 0x1f": kept when no path can hide in them.
std::optional<std::string> FunctionFrame(std::string_view text) {
  const std::string_view trimmed = Ruvex::Core::Text::TrimAsciiSpace(text);
  if (!trimmed.starts_with("at ")) return std::nullopt;
  const std::size_t plus = trimmed.rfind(" + ");
  // The name starts at index 3, behind "at ". In "at + 0x1f" the separator is found at 2, and plus
  // - 3 would wrap round to a huge length; at 3 the name would be empty.
  if (plus == std::string_view::npos || plus <= 3) return std::nullopt;
  const std::string_view name = trimmed.substr(3, plus - 3);
  if (name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  Line rest(trimmed.substr(plus + 3));
  const auto offset = rest.TakeHexOffset();
  if (!offset || !rest.AtEndAfterBlanks()) return std::nullopt;
  return std::string(name) + " + " + std::string(*offset);
}

}  // namespace

std::string SafeStackTrace::TypeName(const std::exception_ptr& exception) {
  if (!exception) throw std::invalid_argument("exception");
  try {
    std::rethrow_exception(exception);
  } catch (...) {
    // The runtime knows the type only while the exception is being handled, hence the rethrow
    // above. It gives the type actually thrown, not a base class, and null for an exception that
    // is not a C++ one.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? Unwrapped(Demangle(type->name())) : "unknown";
  }
}

std::vector<std::exception_ptr> SafeStackTrace::InnerFailures(const std::exception_ptr& exception, std::size_t max) {
  std::vector<std::exception_ptr> inner;
  std::exception_ptr current = exception;
  // The outermost failure is not in the result; max limits how far down a long chain is followed.
  while (current && inner.size() < max) {
    std::exception_ptr next;
    try {
      std::rethrow_exception(current);
    } catch (const std::nested_exception& nested) {
      // Null when the wrapper was created with no exception being handled, which ends the chain.
      next = nested.nested_ptr();
    } catch (...) {
    }
    if (!next) break;
    inner.push_back(next);
    current = next;
  }
  return inner;
}

std::string SafeStackTrace::Build(const std::exception_ptr& exception, std::string_view stackText) {
  if (!exception) throw std::invalid_argument("exception");
  const auto inner = InnerFailures(exception, MaxInnerFailures);
  // For A wrapping B the text starts with "A", then " ---> B", then one end marker, each on its
  // own line, before any frames.
  std::string text = TypeName(exception);
  for (const auto& failure : inner) text += "\n ---> " + TypeName(failure);
  // Nested failures carry no stack of their own; the markers keep the layout readers know.
  for (std::size_t i = 0; i < inner.size(); ++i) text += "\n   --- End of inner exception stack trace ---";
  AppendFrames(text, stackText);
  return text;
}

void SafeStackTrace::AppendFrames(std::string& builder, std::string_view stackText) {
  if (stackText.empty()) return;
  std::size_t start = 0;
  // Equality admits a last empty line, which matches nothing. For "a\nb" start goes 0, 2, 4 and
  // the loop ends, as 4 exceeds the size 3.
  while (start <= stackText.size()) {
    const std::size_t end = std::min(stackText.find('\n', start), stackText.size());
    std::string_view line = stackText.substr(start, end - start);
    // Moved on before the length check, because its continue would otherwise read the same line
    // for ever.
    start = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxFrameLine) continue;
    // The order decides for lines that fit two forms: "at A.B() + 0x1f" would also pass
    // FunctionFrame, but is taken here and written without its offset.
    if (auto method = ManagedFrame(line)) {
      builder += "\n   at " + *method;
    } else if (auto offset = NativeOffset(line)) {
      builder += "\n   at <native>+" + *offset;
    } else if (Ruvex::Core::Text::TrimAsciiSpace(line) == "--- End of stack trace from previous location ---") {
      builder += "\n--- End of stack trace from previous location ---";
    } else if (auto frame = FunctionFrame(line)) {
      builder += "\n   at " + *frame;
    }
  }
}

}  // namespace Ruvex::UseCase::Telemetry
