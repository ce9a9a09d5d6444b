#pragma once
// The two failures that mean "the bytes of a part are not what their format
// says": damaged compressed data and XML that is not well-formed. Both can carry
// the name of the package part they were met in, so that the reading entry can
// tell the user which part is broken; the first (innermost) name wins.

#include <optional>
#include <stdexcept>
#include <string>

namespace Ruvex::Excel::Formats {

class MalformedDataException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  const std::optional<std::string>& PartName() const noexcept { return part_; }
  // Records the part unless one was recorded before.
  void NotePart(const std::string& part) {
    if (!part_) part_ = part;
  }

 private:
  std::optional<std::string> part_;
};

// Damaged compressed data, an entry larger than its limit, a bad checksum.
class InvalidDataException : public MalformedDataException {
 public:
  using MalformedDataException::MalformedDataException;
};

// XML that is not well-formed (or carries a document type declaration).
class XmlParseException : public MalformedDataException {
 public:
  using MalformedDataException::MalformedDataException;
};

}  // namespace Ruvex::Excel::Formats
