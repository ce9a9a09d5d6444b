/*
 * Builds a drawing object value, refusing negative anchors, and gives its address, summary text
 * and hash. Equality and the hash work on the field contents, so two objects built separately from
 * the same data act as one map key.
 */
#include "Ruvex.Core/Model/SheetObject.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/HashMix.h"
#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Core::Model {

const char* ToString(SheetObjectKind kind) noexcept {
  switch (kind) {
    case SheetObjectKind::Shape:
      return "Shape";
    case SheetObjectKind::Connector:
      return "Connector";
    case SheetObjectKind::Picture:
      return "Picture";
    case SheetObjectKind::SmartArt:
      return "SmartArt";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Unknown";
}

// text_ is declared before strikes_ and so is initialized first; the emptiness test reads the
// member because the parameter has already been moved from. Swapping the two declarations would
// make the test read an unconstructed string.
SheetObject::SheetObject(SheetObjectKind kind, int anchorRow, int anchorColumn, std::string text, OptText geometry,
                         std::int64_t width, std::int64_t height, OptText name, OptText strikes)
    : kind_(kind),
      anchorRow_(anchorRow),
      anchorColumn_(anchorColumn),
      text_(std::move(text)),
      strikes_(text_.empty() ? std::nullopt : std::move(strikes)),
      geometry_(std::move(geometry)),
      name_(std::move(name)),
      width_(width),
      height_(height) {
  if (anchorRow < 0) throw Common::ArgumentOutOfRangeException("anchorRow");
  if (anchorColumn < 0) throw Common::ArgumentOutOfRangeException("anchorColumn");
}

std::string SheetObject::Address() const { return A1::ToAddress(anchorRow_, anchorColumn_); }

std::string SheetObject::ToString() const {
  // The qualifier is needed because the member ToString hides the free function of that name.
  std::string text = Address() + ": " + Model::ToString(kind_);
  if (geometry_) text += "(" + *geometry_ + ")";
  if (!text_.empty()) text += " '" + text_ + "'";
  return text;
}

}  // namespace Ruvex::Core::Model

std::size_t std::hash<Ruvex::Core::Model::SheetObject>::operator()(
    const Ruvex::Core::Model::SheetObject& o) const noexcept {
  using namespace Ruvex::Core::Common;
  // Covers the same nine fields as operator==, so equal objects hash alike; a new field should be
  // considered here too.
  return MixHashes({static_cast<std::size_t>(o.Kind()), std::hash<int>{}(o.AnchorRow()),
                    std::hash<int>{}(o.AnchorColumn()), std::hash<std::string>{}(o.Text()), OptionalHash(o.Strikes()),
                    OptionalHash(o.Geometry()), OptionalHash(o.Name()), std::hash<std::int64_t>{}(o.Width()),
                    std::hash<std::int64_t>{}(o.Height())});
}
