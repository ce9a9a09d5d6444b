#pragma once
// Bounds on start tags that real package parts stay far below, and the guard
// that holds libxml2's input to them. libxml2 checks a tag's attributes and
// declarations for duplicates pair by pair and looks namespaces up one by one,
// so a tag of 400,000 attributes (a 2 MB part) would take minutes; such a tag
// is a corrupt part, refused as XmlParseException before libxml2 sees it.
// The fast scanner keeps the same bounds on the tags it reads itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Ruvex::Excel::Formats {

class XmlTagGuard {
 public:
  // Attributes and namespace declarations of one start tag together.
  static constexpr std::size_t MaxAttributes = 512;
  // Namespace declarations in force at once (of all open elements).
  static constexpr std::size_t MaxNamespacesInScope = 256;

  [[noreturn]] static void TooManyAttributes();
  [[noreturn]] static void TooManyNamespaces();

  // Follows the document through bytes in the order the parser gets them;
  // raises XmlParseException at the first tag past a bound.
  void Feed(const char* data, std::size_t n);

 private:
  enum class State : std::uint8_t { Text, Open, Bang, Comment, CData, Declaration, Instruction, EndTag, Tag, Quoted };
  void InTag(char c);

  State state_ = State::Text;
  char quote_ = 0;
  int run_ = 0;     // closing characters seen in a comment, CDATA section or instruction
  int match_ = -1;  // how much of "xmlns" (5) or "xmlns:" (6) the attribute name is; -1 neither
  bool inName_ = false;
  bool slash_ = false;  // the tag's last character so far was '/'
  std::size_t attributes_ = 0;
  std::size_t declarations_ = 0;
  std::size_t inScope_ = 0;
  std::vector<std::uint16_t> open_;  // declarations of each open element
};

}  // namespace Ruvex::Excel::Formats
