/*
 * Writes the painted copy entry by entry. Run first works out which parts are added, then asks
 * RewriteOf for each source entry what its bytes go through, and copies or rewrites it
 * accordingly. Guarded transforms fall back to a plain copy and record the owners of the part,
 * which become the result. Sheets add cell formats to the shared styles while they are written, so
 * the styles part can only follow them. New legend drawings go in between.
 */
#include "Ruvex.Excel/Painting/Package/PackageWriter.h"

#include <algorithm>
#include <functional>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Painting/Package/ChartColorPainter.h"
#include "Ruvex.Excel/Painting/Package/ChartExColorPainter.h"
#include "Ruvex.Excel/Painting/Package/CommentPainter.h"
#include "Ruvex.Excel/Painting/Package/DrawingColorCleaner.h"
#include "Ruvex.Excel/Painting/Package/DrawingDiffPainter.h"
#include "Ruvex.Excel/Painting/Package/HiddenContent.h"
#include "Ruvex.Excel/Painting/Package/LegendDrawing.h"
#include "Ruvex.Excel/Painting/Package/PackageEdits.h"
#include "Ruvex.Excel/Painting/Package/ReadAheadSource.h"
#include "Ruvex.Excel/Painting/Package/SheetViews.h"
#include "Ruvex.Excel/Painting/Package/WorksheetPainter.h"
#include "Ruvex.Excel/Painting/Package/WriteBehindOutput.h"
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"

namespace Ruvex::Excel {

namespace {

// The open entry of the copy, as the XML writers' output.
class EntryOutput final : public Formats::XmlOutput {
 public:
  explicit EntryOutput(Formats::ZipWriter& zip) : zip_(zip) {}
  // Bytes land in whichever entry is open, so this may only be used between BeginEntry and
  // EndEntry.
  void Write(const char* data, std::size_t n) override { zip_.Write(data, n); }

 private:
  Formats::ZipWriter& zip_;
};

void CopyBytes(Formats::ByteSource& in, Formats::XmlOutput& out) {
  std::vector<char> buffer(1 << 16);
  // A read of zero bytes marks the end; shorter reads are written at their actual length.
  for (std::size_t n; (n = in.Read(buffer.data(), buffer.size())) > 0;) out.Write(buffer.data(), n);
}

// Holds the whole part in memory. GuardedWith checks the size against LoadLimit before it calls
// this.
std::string ReadAll(Formats::ByteSource& in) {
  std::string bytes;
  std::vector<char> buffer(1 << 16);
  for (std::size_t n; (n = in.Read(buffer.data(), buffer.size())) > 0;) bytes.append(buffer.data(), n);
  return bytes;
}

// Serves one run: the additions build up in members, and Run moves the list of unpainted elements
// out at its end. It borrows its arguments, which must outlive it.
class EntryWriter {
 public:
  using Rewrite = std::function<void(Formats::ByteSource&, Formats::XmlOutput&)>;

  EntryWriter(const Formats::ZipArchive& source, Formats::ZipWriter& copy, PackageRouting& routing,
              const PaintColors& colors, const PaintRevealSpec& reveal)
      : source_(source), copy_(copy), routing_(routing), colors_(colors), reveal_(reveal) {}

  std::vector<UnpaintedElement> Run() {
    // The additions have to be complete before the loop starts, because [Content_Types].xml
    // usually stands first in a package and RewriteOf leaves it alone while the list is empty.
    if (routing_.StylesMissing) {
      additions_.emplace_back(routing_.StylesPart, std::string(PackageEdits::StylesContentType));
    }
    const LegendPlan& legends = routing_.Legends;
    for (const std::string& sheet : legends.NewInOrder) {
      const NewLegendDrawing& drawing = legends.New.at(sheet);
      additions_.emplace_back(drawing.DrawingPart, std::string(LegendDrawing::DrawingContentType));
      const std::string rels = OoxmlParts::RelsPathFor(sheet);
      // A sheet whose relationships part exists gets its new relationship when that entry comes by
      // in the loop. For a sheet without one, WriteNewLegends makes the part. The pointer leads
      // into routing_, which stays unchanged in this respect during the run.
      if (!legends.NewRels.contains(rels)) legendRelationships_[OoxmlParts::StoredName(source_, rels)] = &drawing;
    }
    workbookRels_ = OoxmlParts::RelsPathFor(routing_.WorkbookPart);
    for (const Formats::ZipEntryInfo& entry : source_.Entries()) {
      const std::string name = Formats::EntryPath(entry);
      // Written by WriteStyles at the end; copying it here too would put the same name into the
      // package twice.
      if (name == routing_.StylesPart) continue;
      // The returned function may refer to name and entry, so it must be used within this pass of
      // the loop.
      const Rewrite rewrite = RewriteOf(name, entry);
      const std::uint32_t attributes = PackageEdits::CarriedAttributes(entry.ExternalAttributes);
      // Entries that need no rewrite but are not plain deflate, stored ones for example, take the
      // longer way below and are deflated anew.
      if (!rewrite && entry.PlainDeflate) {
        // Left as it is: its deflated bytes go over unchanged, checked on the way.
        copy_.CopyDeflatedEntry(name, entry.Crc, entry.Size, entry.CompressedSize, *source_.OpenCompressed(entry),
                                attributes);
        continue;
      }
      // The third argument is settled from the source size, before the rewritten size is known. A
      // plain ZIP entry has 32-bit size fields, and their highest value, 0xFFFFFFFF, is reserved
      // as the mark of Zip64.
      copy_.BeginEntry(name, Formats::ZipMethod::Deflate, entry.Size >= 0xFFFFFFFFull, attributes);
      auto in = source_.Open(entry);
      if (entry.Size >= kPipelinedSize) {
        // Inflating, rewriting and deflating a large part run side by side.
        ReadAheadSource ahead(*in);
        WriteBehindOutput behind([this](const char* data, std::size_t n) { copy_.Write(data, n); });
        Treat(rewrite, ahead, behind);
        // Has to come before EndEntry, so that bytes still waiting in the buffer reach the entry
        // they belong to. Until then nothing else may write to copy_.
        behind.Finish();
      } else {
        EntryOutput out(copy_);
        Treat(rewrite, *in, out);
      }
      copy_.EndEntry();
    }
    WriteNewLegends();
    // Last of all, since PaintWorksheet has been adding formats to the document throughout the
    // loop.
    WriteStyles();
    return std::move(unpainted_);
  }

 private:
  // 1 << 20 is 1,048,576 bytes of uncompressed size; smaller parts are handled on the calling
  // thread without the two helpers.
  static constexpr std::uint64_t kPipelinedSize = 1 << 20;

  static void Treat(const Rewrite& rewrite, Formats::ByteSource& in, Formats::XmlOutput& out) {
    if (rewrite) {
      rewrite(in, out);
    } else {
      CopyBytes(in, out);
    }
  }

  // What the entry's bytes go through; empty for an entry copied as it is.
  Rewrite RewriteOf(const std::string& name, const Formats::ZipEntryInfo& entry) {
    // The first match wins, so the order of these tests decides for a name filed in several
    // tables. This name is compared without regard to case; the others must match exactly.
    if (!additions_.empty() && Core::Text::EqualsOrdinalIgnoreCase(name, "[Content_Types].xml")) {
      return [this](Formats::ByteSource& in, Formats::XmlOutput& out) {
        // The last argument tells whether relationship parts are added as well, which need a
        // content type too.
        PackageEdits::AddContentTypes(ReadAll(in), out, additions_, !routing_.Legends.NewRels.empty());
      };
    }
    // Needed only when the source had no styles part, for the new one would otherwise not be
    // linked to the workbook.
    if (routing_.StylesMissing && name == workbookRels_) {
      return [this](Formats::ByteSource& in, Formats::XmlOutput& out) {
        PackageEdits::AddStylesRelationship(ReadAll(in), out, routing_.WorkbookPart, routing_.StylesPart);
      };
    }
    if (auto legend = legendRelationships_.find(name); legend != legendRelationships_.end()) {
      const NewLegendDrawing& drawing = *legend->second;
      // A sheet's relationships can be very many, one for each hyperlink for instance, so a large
      // part is streamed instead of being loaded whole.
      if (entry.Size > LegendDrawing::StreamedRelationshipsBytes) {
        return [&drawing](Formats::ByteSource& in, Formats::XmlOutput& out) {
          LegendDrawing::AddLegendRelationship(in, out, drawing);
        };
      }
      return [&drawing](Formats::ByteSource& in, Formats::XmlOutput& out) {
        LegendDrawing::AddLegendRelationship(ReadAll(in), out, drawing);
      };
    }
    // Streamed without the guard: a failure here ends the whole run instead of leaving one part
    // unpainted.
    if (name == routing_.SharedStringsPart || routing_.CommentParts.contains(name)) {
      // Rich text runs lose their own font colours.
      return [](Formats::ByteSource& in, Formats::XmlOutput& out) {
        XmlRewriter::CopyXmlRemovingElements(
            in, out, [](std::string_view n) { return n == "color"; }, std::nullopt);
      };
    }
    if (auto comments = routing_.CommentDrawingPlans.find(name); comments != routing_.CommentDrawingPlans.end()) {
      // The plan is owned by routing_, so the reference stays good while the function exists.
      const SheetPaintPlan& plan = *comments->second;
      return [this, &name, &entry, &plan](Formats::ByteSource& in, Formats::XmlOutput& out) {
        GuardedWith(name, entry, in, out, [&](std::string_view bytes, Formats::XmlOutput& o) {
          return CommentPainter::PaintVmlOrCopy(bytes, o, plan, colors_);
        });
      };
    }
    if (routing_.DrawingParts.contains(name)) {
      return [this, &name, &entry](Formats::ByteSource& in, Formats::XmlOutput& out) {
        // PaintDrawing gets the entry name because both the plan and the legend are looked up by
        // it.
        Guarded(name, entry, in, out, [&](XmlDocument& doc) { PaintDrawing(name, doc); });
      };
    }
    if (routing_.DiagramDrawingParts.contains(name)) {
      return [this, &name, &entry](Formats::ByteSource& in, Formats::XmlOutput& out) {
        Guarded(name, entry, in, out, [&](XmlDocument& doc) {
          DrawingColorCleaner::CleanDiagramDrawing(doc);
          // Parts without an entry in DiagramPaints lose their colours and get no new ones.
          if (auto paint = routing_.DiagramPaints.find(name); paint != routing_.DiagramPaints.end())
            DrawingDiffPainter::PaintDiagramDrawing(doc, paint->second.Kind, paint->second.Colors);
          if (reveal_.Reveal) HiddenContent::RevealDrawing(doc);
        });
      };
    }
    if (routing_.DiagramColorParts.contains(name)) {
      return [this, &name, &entry](Formats::ByteSource& in, Formats::XmlOutput& out) {
        Guarded(name, entry, in, out, [&](XmlDocument& doc) {
          DrawingColorCleaner::CleanDiagramColors(doc);
          if (auto paint = routing_.DiagramPaints.find(name); paint != routing_.DiagramPaints.end())
            DrawingDiffPainter::PaintDiagramColors(doc, paint->second.Kind, paint->second.Colors);
        });
      };
    }
    if (auto shapes = routing_.UserShapesPaints.find(name); shapes != routing_.UserShapesPaints.end()) {
      // An empty paint means that the chart has no plan: its shapes are cleaned but not marked.
      const std::optional<ChartPaint>& paint = shapes->second;
      return [this, &name, &entry, &paint](Formats::ByteSource& in, Formats::XmlOutput& out) {
        Guarded(name, entry, in, out, [&](XmlDocument& doc) {
          DrawingColorCleaner::CleanChartUserShapes(doc);
          if (paint && paint->Shapes) {
            // Kept in a local so that the plan lives until PaintShapes, which gets only the bare
            // pointer, has returned.
            const auto plan = paint->ShapePlan();
            DrawingDiffPainter::PaintShapes(doc, *paint->Shapes, colors_, DrawingNamespaces::Cdr, plan.get());
          }
          if (reveal_.Reveal) HiddenContent::RevealDrawing(doc);
        });
      };
    }
    if (auto chart = routing_.ChartPaints.find(name); chart != routing_.ChartPaints.end()) {
      // A null paint is passed on, not skipped, so that charts without a plan are still
      // neutralised.
      const ChartPaint* paint = chart->second ? &*chart->second : nullptr;
      return [this, &name, &entry, paint](Formats::ByteSource& in, Formats::XmlOutput& out) {
        Guarded(name, entry, in, out, [&](XmlDocument& doc) {
          // Both chart formats call their root chartSpace, so only the namespace tells them apart.
          if (doc.Root && doc.Root->LocalName == "chartSpace" && doc.Root->NamespaceUri == DrawingNamespaces::Cx) {
            ChartExColorPainter::Paint(doc, paint, colors_);
          } else {
            ChartColorPainter::Paint(doc, paint, colors_);
          }
        });
      };
    }
    if (routing_.PivotTableParts.contains(name)) {
      // Pivot conditional formats and the pivot style go.
      return [](Formats::ByteSource& in, Formats::XmlOutput& out) {
        XmlRewriter::CopyXmlRemovingElements(
            in, out, [](std::string_view n) { return n == "conditionalFormats"; }, std::string("pivotTableStyleInfo"));
      };
    }
    if (routing_.TableParts.contains(name)) {
      return [this, &name, &entry](Formats::ByteSource& in, Formats::XmlOutput& out) {
        Guarded(name, entry, in, out, [](XmlDocument& doc) {
          if (!doc.Root) return;
          // The element stays and only its name attribute goes, so the table keeps its other style
          // settings but refers to no style.
          for (XmlElement* info : XmlDom::Descendants(*doc.Root, "tableStyleInfo")) XmlDom::RemoveAttr(*info, "name");
        });
      };
    }
    if (routing_.SheetParts.contains(name)) {
      return [this, &name, &entry](Formats::ByteSource& in, Formats::XmlOutput& out) {
        // Looked up when the entry is written. A sheet without a plan goes through the painter as
        // well, with a null plan, and still gets its view state and reveal.
        auto plan = routing_.PlansByPart.find(name);
        auto view = routing_.ViewStates.find(name);
        WorksheetPainter::PaintWorksheet(in, out, plan == routing_.PlansByPart.end() ? nullptr : plan->second.get(),
                                         *routing_.Styles, colors_,
                                         view == routing_.ViewStates.end() ? SheetViewState{} : view->second, reveal_,
                                         LegendRelIdOf(name), entry.Size);
      };
    }
    // With neither an active tab nor a reveal there is nothing to change, and the workbook is
    // copied as it is.
    if (name == routing_.WorkbookPart && (routing_.ActiveTab || reveal_.Reveal)) {
      return [this, &name, &entry](Formats::ByteSource& in, Formats::XmlOutput& out) {
        GuardedWith(name, entry, in, out, [&](std::string_view bytes, Formats::XmlOutput& o) {
          return SheetViews::WriteWorkbook(bytes, o, routing_.ActiveTab, reveal_.Reveal);
        });
      };
    }
    // An empty function tells Run that the entry needs no rewrite.
    return {};
  }

  // Cleaned first, then the marked objects, then revealed; the legend goes
  // last, above every object.
  void PaintDrawing(const std::string& name, XmlDocument& doc) {
    DrawingColorCleaner::Clean(doc);
    if (auto plan = routing_.DrawingPlans.find(name); plan != routing_.DrawingPlans.end()) {
      // The indexes say which objects to mark; the plan they come from is passed beside them.
      DrawingDiffPainter::PaintShapes(doc, plan->second->ObjectDiffIndexes, colors_, DrawingNamespaces::Xdr,
                                      plan->second.get());
    }
    if (reveal_.Reveal) HiddenContent::RevealDrawing(doc);
    if (auto legend = routing_.Legends.Existing.find(name); legend != routing_.Legends.Existing.end())
      LegendDrawing::AppendLegend(doc, legend->second, colors_);
  }

  std::optional<std::string> LegendRelIdOf(const std::string& sheetPart) const {
    // Only new drawings need an id in the sheet's XML. A sheet with a drawing of its own already
    // refers to it and gets none.
    auto drawing = routing_.Legends.New.find(sheetPart);
    if (drawing == routing_.Legends.New.end()) return std::nullopt;
    return drawing->second.RelId;
  }

  // Drawings made for legends, each followed by the relationships part of a
  // sheet that had none.
  void WriteNewLegends() {
    const LegendPlan& legends = routing_.Legends;
    for (const std::string& sheet : legends.NewInOrder) {
      const NewLegendDrawing& drawing = legends.New.at(sheet);
      copy_.BeginEntry(drawing.DrawingPart);
      EntryOutput out(copy_);
      LegendDrawing::WriteLegendDrawing(out, drawing.Legend, colors_);
      copy_.EndEntry();
      const std::string rels = OoxmlParts::RelsPathFor(sheet);
      // Where the relationships part existed, the loop has already added the legend to it; a
      // second entry of that name would be a duplicate.
      if (!legends.NewRels.contains(rels)) continue;
      copy_.BeginEntry(rels);
      EntryOutput relsOut(copy_);
      LegendDrawing::WriteLegendRels(relsOut, drawing);
      copy_.EndEntry();
    }
  }

  void Guarded(const std::string& name, const Formats::ZipEntryInfo& entry, Formats::ByteSource& in,
               Formats::XmlOutput& out, const std::function<void(XmlDocument&)>& action) {
    // Turns an action on the parsed document into the byte transform GuardedWith expects;
    // TransformOrCopy supplies the result code.
    GuardedWith(name, entry, in, out, [&](std::string_view bytes, Formats::XmlOutput& o) {
      return XmlRewriter::TransformOrCopy(bytes, o, action);
    });
  }

  // A part loaded whole for a guarded transform. One too large to load is
  // copied as it is and counts as unpainted, like any other failed transform.
  void GuardedWith(const std::string& name, const Formats::ZipEntryInfo& entry, Formats::ByteSource& in,
                   Formats::XmlOutput& out,
                   const std::function<int(std::string_view, Formats::XmlOutput&)>& transform) {
    int result;
    // A part of exactly LoadLimit bytes is still loaded. For a larger one the exception is only
    // made and reported, not thrown, so that the run goes on with the next part.
    if (entry.Size > OoxmlParts::LoadLimit) {
      Core::Common::CaughtFailures::Report(
          std::make_exception_ptr(Formats::InvalidDataException("part too large to paint: " + name)),
          "Excel.PaintPart");
      CopyBytes(in, out);
      result = 1;
    } else {
      result = transform(ReadAll(in), out);
    }
    // A result of 1 means that the part was copied unpainted; other values record nothing.
    if (result == 1) {
      for (const UnpaintedElement& owner : routing_.Owners.Of(name)) {
        // One element may own several parts: if two SmartArt parts with the same owner fail, it is
        // reported once. The search is linear but runs only on failures.
        if (std::find(unpainted_.begin(), unpainted_.end(), owner) == unpainted_.end()) unpainted_.push_back(owner);
      }
    }
  }

  void WriteStyles() {
    copy_.BeginEntry(routing_.StylesPart);
    EntryOutput out(copy_);
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    // The UTF-8 byte order mark. The length is given as 3 because the array also holds a
    // terminating zero.
    out.Write(kBom, 3);
    XmlDom::Save(routing_.StylesDocument, out);
    copy_.EndEntry();
  }

  const Formats::ZipArchive& source_;
  Formats::ZipWriter& copy_;
  PackageRouting& routing_;
  const PaintColors& colors_;
  const PaintRevealSpec& reveal_;
  // Pairs of part name and content type for parts the source does not have.
  std::vector<std::pair<std::string, std::string>> additions_;
  std::string workbookRels_;
  // Keyed by the stored name of a relationships part that already exists in the source.
  std::map<std::string, const NewLegendDrawing*> legendRelationships_;
  std::vector<UnpaintedElement> unpainted_;
};

}  // namespace

std::vector<UnpaintedElement> PackageWriter::WriteEntries(const Formats::ZipArchive& source, Formats::ZipWriter& copy,
                                                          PackageRouting& routing, const PaintColors& colors,
                                                          const PaintRevealSpec& reveal) {
  // The writer is a temporary; the list is returned by value and does not depend on it.
  return EntryWriter(source, copy, routing, colors, reveal).Run();
}

}  // namespace Ruvex::Excel
