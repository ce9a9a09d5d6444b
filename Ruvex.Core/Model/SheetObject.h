#pragma once
// A drawing object of a sheet (shape, connector, picture, SmartArt), anchored
// at the cell under its top-left corner. Immutable value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Ruvex::Core::Model {

enum class SheetObjectKind { Shape = 0, Connector = 1, Picture = 2, SmartArt = 3 };

const char* ToString(SheetObjectKind kind) noexcept;

class SheetObject final {
 public:
  using OptText = std::optional<std::string>;

  // Strikes are kept only when text is not "".
  SheetObject(SheetObjectKind kind, int anchorRow, int anchorColumn, std::string text, OptText geometry,
              std::int64_t width, std::int64_t height, OptText name, OptText strikes);

  SheetObjectKind Kind() const noexcept { return kind_; }
  int AnchorRow() const noexcept { return anchorRow_; }
  int AnchorColumn() const noexcept { return anchorColumn_; }
  const std::string& Text() const noexcept { return text_; }
  const OptText& Strikes() const noexcept { return strikes_; }
  // Preset geometry ("rect"), or "picture" / "smartArt"; nullopt when unknown.
  const OptText& Geometry() const noexcept { return geometry_; }
  const OptText& Name() const noexcept { return name_; }
  // As stored in the drawing (EMU for Office Open XML); 0 when unknown.
  std::int64_t Width() const noexcept { return width_; }
  std::int64_t Height() const noexcept { return height_; }

  std::string Address() const;
  // "B3: Shape(rect) 'Total'"
  std::string ToString() const;

  friend bool operator==(const SheetObject&, const SheetObject&) = default;

 private:
  SheetObjectKind kind_;
  int anchorRow_;
  int anchorColumn_;
  std::string text_;
  OptText strikes_;
  OptText geometry_;
  OptText name_;
  std::int64_t width_;
  std::int64_t height_;
};

}  // namespace Ruvex::Core::Model

template <>
struct std::hash<Ruvex::Core::Model::SheetObject> {
  std::size_t operator()(const Ruvex::Core::Model::SheetObject& o) const noexcept;
};
