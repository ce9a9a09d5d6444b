/*
 * Turns the module sources of a VBA project into modules with a kind and visible lines. The Read
 * that takes bytes opens the compound file and passes it to the other Read, which parses each
 * source, drops modules without a visible line and sorts the rest. Parse takes the attribute lines
 * out and derives the kind from them.
 */
#include "Ruvex.Excel/Ooxml/VbaSource.h"

#include <algorithm>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/VbaProject.h"

namespace Ruvex::Excel {

using Core::Model::VbaModule;
using Core::Model::VbaModuleKind;

namespace {

bool EndsWithTrueIgnoringCase(std::string_view s) {
  if (s.size() < 4) return false;
  std::string tail(s.substr(s.size() - 4));
  for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return tail == "true";
}

// Lines split at LF only (CR LF counts as LF; a lone CR does not break a line),
// each without its trailing white space.
std::vector<std::string> SplitLines(std::string_view source) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = source.find('\n', start);
    std::string_view piece = source.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    lines.emplace_back(Core::Text::TrimEnd(piece));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

}  // namespace

std::vector<VbaModule> VbaSource::Read(std::string ole2) {
  const auto file = Formats::CompoundFile::Read(std::move(ole2));
  return Read(*file);
}

std::vector<VbaModule> VbaSource::Read(const Formats::CompoundFile& file) {
  std::vector<VbaModule> modules;
  for (const Formats::VbaModuleSource& m : Formats::VbaProject::ReadSources(file)) {
    VbaModule module = Parse(m.Name, m.Source);
    const auto& lines = module.Lines();
    if (std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }))
      modules.push_back(std::move(module));
  }
  // Stable, so modules whose names differ only by case keep the order in which the project gave
  // them.
  std::stable_sort(modules.begin(), modules.end(), [](const VbaModule& a, const VbaModule& b) {
    return Core::Text::CompareOrdinalIgnoreCase(a.Name(), b.Name()) < 0;
  });
  return modules;
}

VbaModule VbaSource::Parse(std::string name, std::string_view source) {
  bool hasBase = false, exposed = false, creatable = false;
  std::vector<std::string> lines;
  for (std::string& piece : SplitLines(source)) {
    // Attribute lines are dropped wherever they stand, not just at the top. The blank that ends
    // each prefix below keeps longer attribute names from matching.
    if (!std::string_view(piece).starts_with("Attribute ")) {
      lines.push_back(std::move(piece));
    } else if (std::string_view(piece).starts_with("Attribute VB_Base ")) {
      hasBase = true;
    } else if (std::string_view(piece).starts_with("Attribute VB_Exposed ")) {
      exposed = EndsWithTrueIgnoringCase(piece);
    } else if (std::string_view(piece).starts_with("Attribute VB_Creatable ")) {
      creatable = true;
    }
  }
  // A source that ends in a line feed splits into one extra empty piece: "x" and a feed give "x"
  // and "". Only one is removed, so further blank lines at the end stay.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  // With VB_Base, "VB_Exposed = True" gives Document, and False or no such line gives Form.
  // Without it, VB_Creatable gives Class by its presence alone, whatever its value.
  const VbaModuleKind kind = hasBase ? (exposed ? VbaModuleKind::Document : VbaModuleKind::Form)
                                     : (creatable ? VbaModuleKind::Class : VbaModuleKind::Standard);
  return VbaModule(std::move(name), kind, std::move(lines));
}

}  // namespace Ruvex::Excel
