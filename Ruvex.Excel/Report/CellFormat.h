#pragma once
// The format of one report cell or column, read from a one-line format text
// such as "bold color=theme0 fill=theme9~-0.5 horizontal=right numFmt=@", and
// the styles-part fragments (font, fill, border, alignment) it stands for.
//
// Immutable and cheap to copy: equal formats share one record, kept for the
// life of the process (the report builders use a few dozen), so a cell holds
// a single pointer and equality is pointer equality.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel::Report {

class CellFormat {
 public:
  using OptText = std::optional<std::string>;

  // The members, in the order that equality, Describe and ToString use.
  struct Fields {
    bool Bold = false;
    bool Underline = false;
    bool Strike = false;
    OptText Color;                     // absent = the default text colour
    OptText Size;                      // absent = "11"
    OptText Fill;                      // absent = no fill
    OptText Left, Right, Top, Bottom;  // "style" or "style:colour"
    OptText Horizontal;                // absent = not written
    OptText Vertical;                  // absent = "center"
    bool Wrap = false;
    bool Shrink = false;
    OptText NumFmt;  // absent = the general format

    friend bool operator==(const Fields&, const Fields&) = default;
  };

  // The all-default format.
  CellFormat();
  explicit CellFormat(Fields fields);

  // Throws Core::Common::FormatException for an unknown key.
  static CellFormat Parse(std::string_view text);

  const Fields& Get() const noexcept { return data_->fields; }
  bool Bold() const noexcept { return Get().Bold; }
  bool Underline() const noexcept { return Get().Underline; }
  bool Strike() const noexcept { return Get().Strike; }
  const OptText& Color() const noexcept { return Get().Color; }
  const OptText& Size() const noexcept { return Get().Size; }
  const OptText& Fill() const noexcept { return Get().Fill; }
  const OptText& Left() const noexcept { return Get().Left; }
  const OptText& Right() const noexcept { return Get().Right; }
  const OptText& Top() const noexcept { return Get().Top; }
  const OptText& Bottom() const noexcept { return Get().Bottom; }
  const OptText& Horizontal() const noexcept { return Get().Horizontal; }
  const OptText& Vertical() const noexcept { return Get().Vertical; }
  bool Wrap() const noexcept { return Get().Wrap; }
  bool Shrink() const noexcept { return Get().Shrink; }
  const OptText& NumFmt() const noexcept { return Get().NumFmt; }

  // The canonical format text: equal formats describe alike, and Parse of it
  // gives back an equal format.
  const std::string& Describe() const noexcept { return data_->describe; }

  std::string FontXml() const;
  // Empty when the format has no fill.
  std::string FillXml() const;
  // Empty when the format has no border side.
  std::string BorderXml() const;
  std::string AlignmentXml() const;

  static std::string ColorXml(std::string_view value, std::string_view element);
  // The written tint of a tint text; throws FormatException when it is no number.
  static std::string Tint(std::string_view text);

  // "CellFormat { Bold = False, ... }"
  std::string ToString() const;

  CellFormat WithUnderline(bool underline) const;

  friend bool operator==(const CellFormat& a, const CellFormat& b) noexcept { return a.data_ == b.data_; }

  // The same for equal formats, for hashing.
  const void* Identity() const noexcept { return data_; }

 private:
  struct Data {
    Fields fields;
    std::string describe;
  };
  static const Data* Intern(Fields fields);

  const Data* data_;
};

}  // namespace Ruvex::Excel::Report
