/*
 * Gathers the text of each diagram point from its first text body in the diagram namespace,
 * keeping the struck-through state that the builder records from the runs.
 */
#include "Ruvex.Excel/Ooxml/DiagramDataText.h"

#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"

namespace Ruvex::Excel {

namespace Ns = DrawingNamespaces;

StruckText DiagramDataText::Extract(const Formats::XmlElement* root) {
  if (!root) return {};
  StruckTextBuilder text;
  for (const Formats::XmlElement* point : root->Descendants("pt")) {
    if (point->NamespaceUri != Ns::Dgm) continue;
    const Formats::XmlElement* body = nullptr;
    for (const Formats::XmlElement* t : point->Children("t")) {
      if (t->NamespaceUri == Ns::Dgm) {
        body = t;
        break;
      }
    }
    if (!body) continue;
    for (const Formats::XmlElement* p : body->Children("p")) {
      if (p->NamespaceUri != Ns::A) continue;
      const bool separated = !text.Empty();
      // The line feed goes in ahead of the runs and is taken back if the paragraph adds nothing,
      // so "a", "", "b" gives two lines.
      if (separated) text.AppendLineFeed();
      const std::size_t before = text.Length();
      text.AppendRuns(*p);
      if (separated && text.Length() == before) text.TakeBackLineFeed();
    }
  }
  return text.Build();
}

}  // namespace Ruvex::Excel
