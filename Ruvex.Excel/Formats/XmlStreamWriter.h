#pragma once
// A forward-only XML writer for parts that are rewritten node by node: UTF-8
// without byte-order mark, no indentation, names written exactly as given
// (prefix:local), an element without content closed in the short form. It
// tracks the namespace bindings in scope, so that an element made up by the
// program can be written in a namespace under whatever prefix the document
// already binds to it. Output goes through a buffer into an XmlOutput.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel::Formats {

class XmlOutput {
 public:
  virtual ~XmlOutput() = default;
  virtual void Write(const char* data, std::size_t n) = 0;
  // Takes the first `used` bytes of `buffer`. An output may swap the string
  // out instead of copying it, leaving a string of any size in its place.
  virtual void Take(std::string& buffer, std::size_t used) { Write(buffer.data(), used); }
};

class StringXmlOutput final : public XmlOutput {
 public:
  void Write(const char* data, std::size_t n) override { bytes_.append(data, n); }
  const std::string& Bytes() const noexcept { return bytes_; }

 private:
  std::string bytes_;
};

class XmlStreamWriter {
 public:
  explicit XmlStreamWriter(XmlOutput& output);
  XmlStreamWriter(const XmlStreamWriter&) = delete;
  XmlStreamWriter& operator=(const XmlStreamWriter&) = delete;

  // <?xml version="..." encoding="UTF-8"[ standalone="yes|no"]?>; standalone -1 leaves it out.
  void Declaration(std::string_view version = "1.0", int standalone = -1);

  void StartElement(std::string_view prefix, std::string_view localName);
  // Starts an element in `namespaceUri` under a prefix bound to it in scope
  // (preferring `preferredPrefix`), declaring one when none is bound.
  void StartElementIn(std::string_view namespaceUri, std::string_view localName, std::string_view preferredPrefix = {});
  // A declaration on the open start tag; an empty prefix declares the default namespace.
  void NamespaceDeclaration(std::string_view prefix, std::string_view uri);
  void Attribute(std::string_view prefix, std::string_view localName, std::string_view value);
  // As Attribute, for a value as libxml2's SAX parser hands it over (an
  // ampersand arrives as the reference "&#38;", which is written unchanged).
  void RawAttribute(std::string_view prefix, std::string_view localName, std::string_view rawValue);
  // StartElement for a qualified name (prefix:local) followed by attributes
  // already in the exact form Attribute writes them (each ` name="value"`),
  // copied as they are.
  void StartElementAsRead(std::string_view qualifiedName, std::string_view attributes);
  void EndElement();
  // Bytes already in the writer's form (a rewritten stretch of the same
  // document), after closing the open start tag.
  void Raw(std::string_view bytes) {
    CloseStartTag();
    if (bytes.size() >= kFlushAt) {
      Flush();
      output_.Write(bytes.data(), bytes.size());
      return;
    }
    Put(bytes);
    FlushIfFull();
  }

  void Text(std::string_view text);
  void Comment(std::string_view text);
  void ProcessingInstruction(std::string_view target, std::string_view data);

  // The prefix bound to the namespace in scope ("" for the default
  // namespace), or null when it is not bound.
  const std::string* PrefixOf(std::string_view namespaceUri) const;
  // The namespace bound to the prefix in scope, or null.
  const std::string* NamespaceOf(std::string_view prefix) const;

  // Elements open (0 outside the root).
  std::size_t Depth() const noexcept { return open_.size(); }
  // Writes what is buffered into the output.
  void Flush();

 private:
  struct Binding {
    std::string Prefix;
    std::string Uri;
  };
  struct OpenElement {
    std::size_t NameStart;
    std::size_t BindingsStart;
  };

  // The buffer is written through a pointer: `buffer_` is kept at its full
  // capacity and `used_` counts the bytes written.
  char* Room(std::size_t n) {
    if (used_ + n > buffer_.size()) Grow(n);
    return buffer_.data() + used_;
  }
  void Put(std::string_view s) {
    char* p = Room(s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    used_ += s.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  void CloseStartTag() {
    if (startTagOpen_) {
      Put('>');
      startTagOpen_ = false;
    }
  }
  void PutEscaped(std::string_view s, bool attribute, bool raw);
  void PutAttribute(std::string_view prefix, std::string_view localName, std::string_view value, bool raw);
  void Grow(std::size_t n);
  void FlushIfFull() {
    if (used_ >= kFlushAt) Flush();
  }

  static constexpr std::size_t kFlushAt = 1 << 18;

  XmlOutput& output_;
  std::string buffer_;
  std::size_t used_ = 0;
  std::string names_;  // qualified names of the open elements, back to back
  std::vector<OpenElement> open_;
  std::vector<Binding> bindings_;
  bool startTagOpen_ = false;
};

}  // namespace Ruvex::Excel::Formats
