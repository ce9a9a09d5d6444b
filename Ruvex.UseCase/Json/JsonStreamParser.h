#pragma once
// Parses one strict JSON document from a stream into a document tree, except
// for the elements of chosen arrays at the top level of the root object: each
// of those is handed to a consumer as soon as it is complete and then dropped,
// so that a document with a long list never holds the whole list as a tree.
//
// Strict: no comments, no trailing commas, nothing after the value; a leading
// UTF-8 byte-order mark is skipped. Nesting deeper than the limit is refused,
// so hostile text cannot exhaust memory or the stack of a recursive reader.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::UseCase {

class JsonElementConsumer {
 public:
  virtual ~JsonElementConsumer() = default;
  // A streamed array named `key` starts (again, when the key is repeated).
  virtual void ArrayStarted(std::string_view key) = 0;
  // One complete element of that array; may throw to stop the parse.
  virtual void Element(std::string_view key, Json&& element) = 0;
};

class JsonStreamParser {
 public:
  JsonStreamParser(std::vector<std::string> streamedKeys, std::size_t maxDepth)
      : streamedKeys_(std::move(streamedKeys)), maxDepth_(maxDepth) {}

  // The document with every streamed array left empty. Throws
  // Core::Common::FormatException for malformed text; an exception of the
  // consumer propagates unchanged.
  Json Parse(std::istream& in, JsonElementConsumer& consumer) const;

 private:
  std::vector<std::string> streamedKeys_;
  std::size_t maxDepth_;
};

}  // namespace Ruvex::UseCase
