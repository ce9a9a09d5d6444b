#include "Ruvex.Excel/Ooxml/SharedStringTable.h"

#include <algorithm>

#include "Ruvex.Core/Common/HeapFootprint.h"
#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/PartProjection.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Ooxml/RichTextStream.h"

namespace Ruvex::Excel {

namespace {

using Core::Common::HeapFootprint;
using Formats::XmlAttributes;
using Formats::XmlNamespaces;

constexpr std::size_t kMaxItemBytes = 64u << 20;

// Streams the `si` items one at a time, so that a table of a million strings
// costs no element trees.
class SharedStringsHandler final : public Formats::XmlSaxHandler {
 public:
  SharedStringsHandler(Formats::XmlSaxParser& parser, std::uint64_t partSize, Formats::GrowthGuard& guard,
                       std::vector<RichText>& table)
      : strings(table),
        partSize_(partSize),
        guard_(guard),
        sst_(parser.Intern("sst")),
        uniqueCount_(parser.Intern("uniqueCount")),
        si_(parser.Intern("si")),
        item_(parser, kMaxItemBytes, "shared string too long") {}

  std::vector<RichText>& strings;

  void StartElement(const char* name, const char*, const char*, const XmlNamespaces&,
                    const XmlAttributes& attributes) override {
    ++depth_;
    if (depth_ == 1 && name == sst_) Reserve(attributes);
    if (siDepth_ >= 0) {
      item_.Start(name, attributes);
    } else if (name == si_) {
      siDepth_ = depth_;
      item_.Begin(attributes);
    }
  }

  void EndElement() override {
    if (depth_ == siDepth_) {
      RichText rich = item_.Finish();
      guard_.BeforeAppend(strings);
      // A run list is one block of the shared pointer's counts and the
      // vector, and one of its runs.
      guard_.Add(HeapFootprint::Of(rich.Text) +
                 (rich.Runs ? HeapFootprint::Block(16 + sizeof(std::vector<RichTextRun>)) +
                                  HeapFootprint::Block(rich.Runs->capacity() * sizeof(RichTextRun))
                            : 0));
      strings.push_back(std::move(rich));
      siDepth_ = -1;
    } else if (siDepth_ >= 0) {
      item_.End();
    }
    --depth_;
  }

  void Characters(std::string_view text) override {
    if (siDepth_ >= 0) item_.Characters(text);
  }

 private:
  // Room for the strings the part announces, as far as its size can hold
  // them (an empty item takes five bytes).
  void Reserve(const XmlAttributes& attributes) {
    for (int i = 0; i < attributes.Count(); ++i) {
      if (attributes.LocalName(i) != uniqueCount_ || attributes.Uri(i)) continue;
      const auto count = Core::Common::ParseInt32(attributes.RawValue(i));
      if (!count || *count <= 0) return;
      const std::uint64_t n = std::min<std::uint64_t>({static_cast<std::uint64_t>(*count), partSize_ / 5, 1u << 22});
      // Only a head start: a count the memory cannot hold is left to growth.
      if (n * sizeof(RichText) >= Formats::MemoryBudget::Room() / 4) return;
      guard_.BeforeReserve(strings, static_cast<std::size_t>(n));
      strings.reserve(static_cast<std::size_t>(n));
      Formats::MemoryBudget::PreferHugePages(strings.data(), strings.capacity() * sizeof(RichText));
    }
  }

  std::uint64_t partSize_;
  Formats::GrowthGuard& guard_;
  const char *sst_, *uniqueCount_, *si_;
  int depth_ = 0;
  int siDepth_ = -1;
  RichTextStream item_;
};

// An empty string as applications write it, "<si><t/></si>", is the densest
// form: each costs a RichText, its text needs bytes of its own.
constexpr Formats::PartProjection::Form kStringForm{13, sizeof(RichText), 0};

// The part's bytes as the parser takes them, a block at a time: the strings
// parsed so far project what the rest will cost.
class ProjectedStrings final : public Formats::ByteSource {
 public:
  ProjectedStrings(Formats::ByteSource& inner, Formats::PartProjection& projection,
                   const std::vector<RichText>& strings)
      : inner_(inner), projection_(projection), strings_(strings) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    projection_.Measured(count_, strings_.size());
    const std::size_t k = inner_.Read(buffer, n);
    count_ += k;
    return k;
  }
  std::optional<std::uint64_t> SizeHint() const override { return inner_.SizeHint(); }

 private:
  Formats::ByteSource& inner_;
  Formats::PartProjection& projection_;
  const std::vector<RichText>& strings_;
  std::uint64_t count_ = 0;
};

}  // namespace

std::vector<RichText> SharedStringTable::Parse(Formats::ByteSource& source, std::uint64_t partSize) {
  std::vector<RichText> strings;
  Formats::GrowthGuard guard;
  Formats::PartProjection projection(partSize, guard, kStringForm);
  projection.CheckUpFront();
  ProjectedStrings projected(source, projection, strings);
  // The handler needs the parser for interning; the parser needs the handler.
  struct Forward final : Formats::XmlSaxHandler {
    SharedStringsHandler* target = nullptr;
    void StartElement(const char* n, const char* p, const char* u, const XmlNamespaces& ns,
                      const XmlAttributes& a) override {
      target->StartElement(n, p, u, ns, a);
    }
    void EndElement() override { target->EndElement(); }
    void Characters(std::string_view t) override { target->Characters(t); }
  } forward;
  Formats::XmlSaxParser parser(projected, forward);
  SharedStringsHandler handler(parser, partSize, guard, strings);
  forward.target = &handler;
  parser.Parse();
  return strings;
}

std::vector<Core::Model::Cell::SharedText> SharedStringTable::LongTexts(const std::vector<RichText>& strings) {
  std::vector<Core::Model::Cell::SharedText> texts;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    if (strings[i].Text.size() <= Core::Model::Cell::InlineCapacity) continue;
    if (texts.empty()) texts.resize(strings.size());
    texts[i] = Core::Model::Cell::SharedText(strings[i].Text);
  }
  return texts;
}

Core::Model::Cell::SharedText SharedStringTable::LongText(const std::vector<RichText>& strings,
                                                          const std::vector<Core::Model::Cell::SharedText>& longTexts,
                                                          std::size_t index) {
  if (index < longTexts.size() && longTexts[index]) return longTexts[index];
  return Core::Model::Cell::SharedText(strings[index].Text);
}

std::vector<RichText> SharedStringTable::Read(const ZipArchive& archive, const std::string& workbookPart) {
  std::string part =
      OoxmlParts::FindPartByRelType(archive, workbookPart, "sharedStrings").value_or("xl/sharedStrings.xml");
  const ZipEntryInfo* entry = OoxmlParts::GetPart(archive, part);
  if (!entry) return {};
  std::vector<RichText> strings;
  OoxmlParts::MarkingFailures(part, [&] {
    auto reader = archive.Open(*entry);
    strings = Parse(*reader, entry->SizeKnown ? entry->Size : 0);
  });
  return strings;
}

}  // namespace Ruvex::Excel
