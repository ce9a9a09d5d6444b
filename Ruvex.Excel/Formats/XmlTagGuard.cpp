/*
 * Runs a small state machine over raw XML bytes to count the attributes and namespace declarations
 * of start tags. Feed tracks the kind of markup it is in and hands bytes inside a start tag to
 * InTag, which counts at each '='. All progress lives in members, so a chunk may end anywhere,
 * even inside a name, as long as chunks arrive in document order. An element's declarations stay
 * in inScope_ until its end tag pops them.
 */
#include "Ruvex.Excel/Formats/XmlTagGuard.h"

#include <algorithm>

#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel::Formats {

void XmlTagGuard::TooManyAttributes() {
  throw XmlParseException("a start tag has more than " + std::to_string(MaxAttributes) +
                          " attributes and namespace declarations");
}

void XmlTagGuard::TooManyNamespaces() {
  throw XmlParseException("more than " + std::to_string(MaxNamespacesInScope) +
                          " namespace declarations are in force at once");
}

// Only what a bound needs is followed: where tags, comments, CDATA sections
// and processing instructions begin and end, quoted values, and which
// attribute names declare a namespace. Anything malformed is libxml2's to find.
void XmlTagGuard::Feed(const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    switch (state_) {
      case State::Text:
        if (c == '<') state_ = State::Open;
        break;
      case State::Open:
        if (c == '!') {
          state_ = State::Bang;
        } else if (c == '?') {
          state_ = State::Instruction;
          run_ = 0;
        } else if (c == '/') {
          state_ = State::EndTag;
        } else {
          // The element's own name: never a declaration.
          state_ = State::Tag;
          attributes_ = declarations_ = 0;
          inName_ = true;
          match_ = -1;
          slash_ = false;
        }
        break;
      case State::Bang:
        state_ = c == '-' ? State::Comment : c == '[' ? State::CData : State::Declaration;
        run_ = -1;  // a comment's opening has a second '-' still to come
        break;
      case State::Comment:
        if (run_ < 0) {
          run_ = 0;
        } else if (c == '>' && run_ >= 2) {
          state_ = State::Text;
        } else {
          run_ = c == '-' ? run_ + 1 : 0;
        }
        break;
      case State::CData:
        if (c == '>' && run_ >= 2) {
          state_ = State::Text;
        } else {
          // The opening leaves run_ at -1, hence the floor of 0. A longer run still closes: "]]]>"
          // counts to 3, which passes the test for 2.
          run_ = c == ']' ? std::max(run_, 0) + 1 : 0;
        }
        break;
      case State::Instruction:
        if (c == '>' && run_ == 1) {
          state_ = State::Text;
        } else {
          run_ = c == '?' ? 1 : 0;
        }
        break;
      case State::Declaration:
        if (c == '>') state_ = State::Text;
        break;
      case State::EndTag:
        if (c == '>') {
          // A stray end tag finds the stack empty and changes nothing.
          if (!open_.empty()) {
            inScope_ -= open_.back();
            open_.pop_back();
          }
          state_ = State::Text;
        }
        break;
      case State::Quoted:
        if (c == quote_) state_ = State::Tag;
        break;
      case State::Tag:
        InTag(c);
        break;
    }
  }
}

void XmlTagGuard::InTag(char c) {
  static constexpr char kXmlns[] = "xmlns";
  switch (c) {
    case '"':
    case '\'':
      quote_ = c;
      state_ = State::Quoted;
      inName_ = false;
      match_ = -1;
      slash_ = false;
      return;
    case '>':
      // An element closed in the short form has no end tag to pop it, so nothing is pushed. The
      // cast loses nothing, as the count is held to 256 at each '='.
      if (!slash_) {
        open_.push_back(static_cast<std::uint16_t>(declarations_));
        inScope_ += declarations_;
      }
      state_ = State::Text;
      return;
    case '=':
      // An '=' inside a value is passed over in the Quoted state, so it does not count here; the
      // 513th one that does throws.
      if (++attributes_ > MaxAttributes) TooManyAttributes();
      if (match_ == 5 || match_ == 6) {
        ++declarations_;
        if (inScope_ + declarations_ > MaxNamespacesInScope) TooManyNamespaces();
      }
      inName_ = false;
      match_ = -1;
      slash_ = false;
      return;
    case ' ':
    case '\t':
    case '\r':
    case '\n':
      inName_ = false;
      return;
    case '/':
      slash_ = true;
      inName_ = false;
      return;
    default:
      break;
  }
  slash_ = false;
  if (!inName_) {
    inName_ = true;
    match_ = 0;
  }
  // For "xmlns:r" the match climbs to 5, the colon makes it 6 and it stays there; "xmlnsa" falls
  // from 5 to -1 and counts as a plain attribute.
  if (match_ >= 0 && match_ < 5) {
    match_ = c == kXmlns[match_] ? match_ + 1 : -1;
  } else if (match_ == 5) {
    match_ = c == ':' ? 6 : -1;
  }
}

}  // namespace Ruvex::Excel::Formats
