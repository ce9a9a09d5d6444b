#pragma once
// The rich-text rules of RichTextReader::Parse applied while an `si` or `is`
// element streams by, so that a million strings cost no element trees. The
// owner hands over the events from the element's start to its end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Ooxml/RichText.h"

namespace Ruvex::Excel {

class RichTextStream {
 public:
  // Names are interned in `parser`; a text of more than `maxTextBytes` fails
  // with `tooLong`.
  RichTextStream(Formats::XmlSaxParser& parser, std::size_t maxTextBytes, const char* tooLong);

  // The `si` or `is` element itself.
  void Begin(const Formats::XmlAttributes& attributes);
  // A descendant's start and end.
  void Start(const char* name, const Formats::XmlAttributes& attributes);
  void End();
  void Characters(std::string_view text);
  // At the element's end: the text read since Begin.
  RichText Finish();

 private:
  std::optional<std::string> Space(const Formats::XmlAttributes& attributes) const;
  void BeginText(const Formats::XmlAttributes& attributes);
  void EndText();

  std::size_t maxTextBytes_;
  const char* tooLong_;
  const char *t_, *r_, *rPr_, *strike_, *val_, *space_;
  int depth_ = 0;  // below the element
  std::string text_;
  int length_ = 0;
  std::vector<RichTextRun> runs_;
  bool hasRuns_ = false;
  std::optional<std::string> rootSpace_, runSpace_, textSpace_;
  bool inRun_ = false, inRPr_ = false, rPrSeen_ = false, strikeSeen_ = false;
  int runDepth_ = 0, rPrDepth_ = 0, runStart_ = 0;
  std::optional<bool> runStrike_;
  bool collecting_ = false;
  int textDepth_ = 0;
  std::string piece_;
};

}  // namespace Ruvex::Excel
