/*
 * Turns a parsed token list, which is in postfix order, back into infix formula text with a stack
 * of strings. ToFormulaString makes one Rendering per formula, whose Run feeds each token to Step:
 * an operand pushes its text, while an operator or call pops its arguments and pushes the combined
 * text. Whitespace tokens push nothing; they fill pending buffers that a later token empties into
 * its own text. Sheet, book and name indexes are looked up in the XlsLinkTable, and a malformed
 * token list ends in an XlsFormulaException.
 */
#include "Ruvex.Excel/Xls/Formula/XlsFormulaRenderer.h"

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Formula/ExternalBookRefExpander.h"
#include "Ruvex.Excel/Formula/FormulaPrefixes.h"
#include "Ruvex.Excel/Formula/SheetNameFormatter.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"
#include "Ruvex.Excel/Xls/Formula/XlsFunctionTable.h"

namespace Ruvex::Excel::Xls {

namespace {

constexpr std::uint16_t kDeletedSheet = 0xFFFF;

// The column field packs three things: the low 14 bits are the column, 0x4000 marks the column
// relative and 0x8000 marks the row relative. So 0xC002 is column C with both parts relative, and
// 0x0002 is an absolute $C with an absolute row.
int ColumnIndex(std::uint16_t field) { return field & 0x3FFF; }
bool ColumnRelative(std::uint16_t field) { return (field & 0x4000) != 0; }
bool RowRelative(std::uint16_t field) { return (field & 0x8000) != 0; }

// A range of one sheet collapses to that sheet's name. If either name needs quoting, the quotes go
// around the whole "first:last" text and not around each name.
std::string SheetRangeText(const std::string& first, const std::string& last) {
  if (first == last) return SheetNameFormatter::Format(first);
  if (SheetNameFormatter::NeedsQuoting(first) || SheetNameFormatter::NeedsQuoting(last)) {
    return SheetNameFormatter::Quote(first + ":" + last);
  }
  return first + ":" + last;
}

// The "Sheet1!" (or "Sheet1:Sheet3!", or a book's path and sheet) before a 3-D reference.
std::string SheetPrefix(const XlsLinkTable& book, std::uint16_t ixti) {
  const XlsExternSheet& entry = book.ExternSheet(ixti);
  const XlsSupBook& supBook = book.BookOf(entry);
  // Tested before the kind of book, so a deleted sheet gives "#REF!" for external books too. The
  // text already ends in "!", so callers append the cell text directly, as they do after a sheet
  // name.
  if (entry.FirstSheet == kDeletedSheet || entry.LastSheet == kDeletedSheet) return "#REF!";
  if (supBook.Type == XlsSupBook::Kind::External) {
    auto sheet = [&](std::uint16_t i) -> std::string {
      return i < supBook.Sheets.size() ? supBook.Sheets[i] : std::string();
    };
    std::string sheets = sheet(entry.FirstSheet);
    // A last sheet beyond the book's list is dropped, leaving the first sheet alone.
    if (entry.LastSheet != entry.FirstSheet && entry.LastSheet < supBook.Sheets.size()) {
      sheets += ":" + sheet(entry.LastSheet);
    }
    // No sheet could be named, which happens when FirstSheet lies past the book's list; the path
    // then stands alone before the "!".
    if (sheets.empty()) return SheetNameFormatter::Format(supBook.Path) + "!";
    return ExternalBookRefExpander::FormatBookSheet(supBook.Path, sheets) + "!";
  }
  const std::vector<std::string>& names = book.SheetNames();
  if (entry.FirstSheet >= names.size() || entry.LastSheet >= names.size()) return "#REF!";
  return SheetRangeText(names[entry.FirstSheet], names[entry.LastSheet]) + "!";
}

std::string AreaText(const Ptg& t) {
  return XlsFormulaRenderer::CellText(t.Row1, t.Col1) + ":" + XlsFormulaRenderer::CellText(t.Row2, t.Col2);
}

std::string NameText(const XlsLinkTable& book, std::uint16_t index) {
  // Name indexes in tokens count from 1, so 0 is invalid and index 1 is Names()[0].
  if (index == 0 || index > book.Names().size()) throw XlsFormulaException("defined name index out of range");
  return book.Names()[index - 1].Text;
}

std::string NameXText(const XlsLinkTable& book, const Ptg& t) {
  const XlsExternSheet& entry = book.ExternSheet(t.Ixti);
  const XlsSupBook& supBook = book.BookOf(entry);
  // The book decides what the index means: for the workbook itself it points into the defined
  // names, otherwise into that book's own external names. Add-in names are shown bare, while names
  // of an external book get the sheet prefix.
  if (supBook.Type == XlsSupBook::Kind::Internal) return NameText(book, t.Index);
  if (t.Index == 0 || t.Index > supBook.ExternNames.size()) {
    throw XlsFormulaException("external name index out of range");
  }
  const std::string& name = supBook.ExternNames[t.Index - 1];
  if (supBook.Type == XlsSupBook::Kind::AddIn) return name;
  return SheetPrefix(book, t.Ixti) + name;
}

// The text of a binary operator, or an empty string for other kinds. Step relies on the empty
// result to treat the token as an operand, so a new operator kind must be added here.
std::string Operator(PtgKind kind) {
  switch (kind) {
    case PtgKind::Add:
      return "+";
    case PtgKind::Sub:
      return "-";
    case PtgKind::Mul:
      return "*";
    case PtgKind::Div:
      return "/";
    case PtgKind::Power:
      return "^";
    case PtgKind::Concat:
      return "&";
    case PtgKind::Lt:
      return "<";
    case PtgKind::Le:
      return "<=";
    case PtgKind::Eq:
      return "=";
    case PtgKind::Ge:
      return ">=";
    case PtgKind::Gt:
      return ">";
    case PtgKind::Ne:
      return "<>";
    case PtgKind::Isect:
      return " ";
    case PtgKind::Union:
      return ",";
    case PtgKind::Range:
      return ":";
    default:
      return {};
  }
}

// The text of a token that is no operator, function or reference to another sheet.
std::string OperandText(const Ptg& t) {
  switch (t.Kind) {
    case PtgKind::Ref:
      return XlsFormulaRenderer::CellText(t.Row1, t.Col1);
    case PtgKind::Area:
      return AreaText(t);
    case PtgKind::RefN:
      return XlsFormulaRenderer::CellText(t.Row1, t.Col1);
    case PtgKind::AreaN:
      return AreaText(t);
    case PtgKind::RefErr:
    case PtgKind::AreaErr:
      return "#REF!";
    case PtgKind::Int:
      return NumericText::Shortest(t.Number);
    case PtgKind::Num:
      return NumericText::Shortest(t.Number);
    case PtgKind::Str:
      return PtgDecoder::Quoted(t.Text);
    case PtgKind::Bool:
      return t.Number != 0 ? "TRUE" : "FALSE";
    case PtgKind::Err: {
      std::string_view e = PtgDecoder::ErrorText(static_cast<std::uint8_t>(t.Number));
      if (e.empty()) throw XlsFormulaException("unknown error code in a formula");
      return std::string(e);
    }
    case PtgKind::Array: {
      std::string out = "{";
      // Values lie row by row, so with 3 columns the item at row 1, column 0 is Values[3]. Commas
      // part columns and semicolons part rows: two rows of two give {1,2;3,4}.
      for (int r = 0; r < t.Array.Rows; ++r) {
        if (r > 0) out += ';';
        for (int c = 0; c < t.Array.Columns; ++c) {
          if (c > 0) out += ',';
          out += t.Array.Values[static_cast<std::size_t>(r) * static_cast<std::size_t>(t.Array.Columns) +
                                static_cast<std::size_t>(c)];
        }
      }
      return out + "}";
    }
    default:
      throw XlsFormulaException("formula token out of place");
  }
}

class Rendering {
 public:
  explicit Rendering(const XlsLinkTable& book) : book_(book) {}

  // A well-formed formula leaves exactly one string on the stack; none or several means the tokens
  // don't fit together. Whitespace still pending after the last token is appended so it isn't
  // lost, and function prefixes are stripped once from the finished text. The stack isn't cleared,
  // so an instance serves one formula.
  std::string Run(const std::vector<Ptg>& tokens) {
    for (const Ptg& t : tokens) Step(t);
    if (stack_.size() != 1) {
      throw XlsFormulaException("数式のトークン列の組み立てで項が " + std::to_string(stack_.size()) + " 個残った");
    }
    std::string result = std::move(stack_.back()) + Take(next_) + Take(open_) + Take(close_);
    return FormulaPrefixes::Strip(result);
  }

 private:
  // Hands over the pending whitespace and leaves the buffer empty, so the same whitespace can't be
  // written twice.
  static std::string Take(std::string& buffer) {
    std::string out;
    out.swap(buffer);
    return out;
  }

  // Returns the top n strings in the order they were pushed, so index 0 is the leftmost operand.
  // The size check must come first, because the iterator arithmetic needs at least n entries.
  std::vector<std::string> Pop(std::size_t n) {
    if (stack_.size() < n) {
      throw XlsFormulaException("数式のトークン列の項が足りない（" + std::to_string(n) + " 個要るが " +
                                std::to_string(stack_.size()) + " 個）");
    }
    std::vector<std::string> out(std::make_move_iterator(stack_.end() - static_cast<std::ptrdiff_t>(n)),
                                 std::make_move_iterator(stack_.end()));
    stack_.resize(stack_.size() - n);
    return out;
  }

  // The low byte says where the whitespace goes and the high byte how many characters there are.
  // Kinds 2 and 3 go before an opening parenthesis, 4 and 5 before a closing one, and other kinds
  // before the next token; 1, 3 and 5 are line breaks. For example, 0x0300 is three spaces before
  // the next token and 0x0102 one space before "(".
  void AddSpace(std::uint16_t data) {
    const int kind = data & 0xFF;
    const int count = data >> 8;
    const char ch = (kind == 1 || kind == 3 || kind == 5) ? '\n' : ' ';
    std::string& buffer = (kind == 2 || kind == 3) ? open_ : (kind == 4 || kind == 5) ? close_ : next_;
    buffer.append(static_cast<std::size_t>(count), ch);
  }

  // Places all three buffers around a finished call. With one space in each, "SUM(A1)" becomes "
  // SUM (A1 )": the lead in front, the open part before the first "(", the close part before the
  // final ")".
  std::string Function(std::string text) {
    std::string lead = Take(next_), open = Take(open_), close = Take(close_);
    if (!open.empty()) {
      const std::size_t paren = text.find('(');
      if (paren != std::string::npos) text.insert(paren, open);
    }
    if (!close.empty() && !text.empty() && text.back() == ')') text.insert(text.size() - 1, close);
    return lead + text;
  }

  static std::string Call(std::string_view name, const std::vector<std::string>& args, std::size_t from) {
    std::string out(name);
    out += '(';
    for (std::size_t i = from; i < args.size(); ++i) {
      if (i > from) out += ',';
      out += args[i];
    }
    return out + ")";
  }

  void Step(const Ptg& t) {
    switch (t.Kind) {
      // These tokens add no text and must leave the stack alone; a push here would upset the
      // operand count.
      case PtgKind::MemArea:
      case PtgKind::MemErr:
      case PtgKind::MemNoMem:
      case PtgKind::MemFunc:
        return;
      case PtgKind::Attr:
        // The whitespace bit is tested first because it can be set together with one of the low
        // bits, as in 0x41. In the other order, that whitespace would be dropped.
        if (t.AttrFlags & 0x40) {
          AddSpace(t.Index);
        } else if (t.AttrFlags & 0x0F) {
          // volatile, optimised IF and CHOOSE, skip: nothing to show
        } else if (t.AttrFlags & 0x10) {
          // The one-argument SUM has its own attribute flag instead of a function token, so it is
          // built here.
          std::vector<std::string> x = Pop(1);
          stack_.push_back(Function("SUM(" + x[0] + ")"));
        } else {
          throw XlsFormulaException("想定外の tAttr: flags " + std::to_string(t.AttrFlags));
        }
        return;
      case PtgKind::Paren: {
        if (stack_.empty()) throw XlsFormulaException("parenthesis without an operand");
        std::vector<std::string> x = Pop(1);
        std::string text = Take(next_) + Take(open_) + "(" + x[0] + Take(close_) + ")";
        stack_.push_back(std::move(text));
        return;
      }
      case PtgKind::NameX:
        // A name that belongs to a book as a whole gets the book's path as its prefix. When
        // ExternalBook finds none, NameXText handles the rest and raises the error for a bad
        // index.
        if (auto path = XlsFormulaRenderer::ExternalBook(book_, t.Ixti)) {
          const XlsSupBook& supBook = book_.BookOf(book_.ExternSheet(t.Ixti));
          if (t.Index == 0 || t.Index > supBook.ExternNames.size()) {
            throw XlsFormulaException("external name index out of range");
          }
          stack_.push_back(Take(next_) + SheetNameFormatter::Format(*path) + "!" + supBook.ExternNames[t.Index - 1]);
          return;
        }
        stack_.push_back(Take(next_) + NameXText(book_, t));
        return;
      case PtgKind::Name:
        stack_.push_back(Take(next_) + NameText(book_, t.Index));
        return;
      case PtgKind::Ref3d:
        stack_.push_back(Take(next_) + SheetPrefix(book_, t.Ixti) + XlsFormulaRenderer::CellText(t.Row1, t.Col1));
        return;
      case PtgKind::RefErr3d:
      case PtgKind::AreaErr3d:
        stack_.push_back(Take(next_) + SheetPrefix(book_, t.Ixti) + "#REF!");
        return;
      case PtgKind::Area3d: {
        // SheetPrefix runs first and throws on an unknown index, so IsExternal below sees a valid
        // entry.
        std::string text = SheetPrefix(book_, t.Ixti) + AreaText(t);
        stack_.push_back(Take(next_) +
                         XlsFormulaRenderer::WholeLines(t, text, XlsFormulaRenderer::IsExternal(book_, t)));
        return;
      }
      case PtgKind::MissArg:
        // An omitted argument is still an entry on the stack, so the call pops the right number:
        // IF(A1,,2) has three operands, the middle one empty.
        stack_.push_back(Take(next_));
        return;
      case PtgKind::Func:
      case PtgKind::FuncVar: {
        const XlsFunction* f = XlsFunctionTable::Find(t.Index);
        const bool userDefined = t.Kind == PtgKind::FuncVar && t.Index == XlsFunctionTable::UserDefined;
        if (!f && !userDefined) throw XlsFormulaException("unknown function index " + std::to_string(t.Index));
        // A variable call carries its own count, a fixed one takes it from the table. The check
        // above guarantees f is set for fixed calls. For a user-defined call the count includes
        // the name, which is popped as args[0], so its arguments start at 1.
        const std::size_t n = t.Kind == PtgKind::FuncVar ? t.ArgCount : static_cast<std::size_t>(f->MinArgs);
        std::vector<std::string> args = Pop(n);
        if (userDefined) {
          if (args.empty()) throw XlsFormulaException("a user-defined call without its name");
          stack_.push_back(Function(Call(args[0], args, 1)));
        } else {
          stack_.push_back(Function(Call(f->Name, args, 0)));
        }
        return;
      }
      case PtgKind::Uplus:
      case PtgKind::Uminus: {
        std::vector<std::string> x = Pop(1);
        stack_.push_back(Take(next_) + (t.Kind == PtgKind::Uplus ? "+" : "-") + x[0]);
        return;
      }
      case PtgKind::Percent: {
        std::vector<std::string> x = Pop(1);
        stack_.push_back(x[0] + Take(next_) + "%");
        return;
      }
      case PtgKind::Exp:
      case PtgKind::Tbl:
        throw XlsFormulaException("a shared or table formula token out of place");
      default:
        break;
    }
    const std::string op = Operator(t.Kind);
    if (!op.empty()) {
      std::vector<std::string> x = Pop(2);
      // Pending whitespace goes before the operator; whitespace after it was already taken by the
      // right operand. The tokens A1, space, B1, space, Add thus give "A1 + B1".
      stack_.push_back(x[0] + Take(next_) + op + x[1]);
      return;
    }
    std::string text = OperandText(t);
    if (t.IsArea()) text = XlsFormulaRenderer::WholeLines(t, text, false);
    stack_.push_back(Take(next_) + text);
  }

  const XlsLinkTable& book_;
  std::vector<std::string> stack_;
  std::string next_, open_, close_;
};

}  // namespace

std::string XlsFormulaRenderer::CellText(std::uint16_t row, std::uint16_t columnField) {
  std::string out;
  if (!ColumnRelative(columnField)) out += '$';
  out += Core::Model::A1::ColumnToLetters(ColumnIndex(columnField));
  if (!RowRelative(columnField)) out += '$';
  out += std::to_string(static_cast<int>(row) + 1);
  return out;
}

// Rows 0 to 0xFFFF make whole columns and columns 0 to 0xFF whole rows. Columns are tried first,
// so an area covering the entire sheet becomes "$A:$IV". An external area keeps both corners, such
// as "$A$1:$C$65536".
std::string XlsFormulaRenderer::WholeLines(const Ptg& area, const std::string& text, bool external) {
  const bool wholeColumns = area.Row1 == 0 && area.Row2 == 0xFFFF;
  const bool wholeRows = ColumnIndex(area.Col1) == 0 && ColumnIndex(area.Col2) == 0xFF;
  if (!wholeColumns && !wholeRows) return text;
  // The last "!" is sought because a quoted sheet name may contain one itself; all up to it is
  // kept as the prefix.
  const std::size_t bang = text.rfind('!');
  const std::string lead = bang == std::string::npos ? std::string() : text.substr(0, bang + 1);
  if (external) return lead + CellText(area.Row1, area.Col1) + ":" + CellText(area.Row2, area.Col2);
  auto column = [](std::uint16_t field) {
    return (ColumnRelative(field) ? "" : "$") + Core::Model::A1::ColumnToLetters(ColumnIndex(field));
  };
  if (wholeColumns) return lead + column(area.Col1) + ":" + column(area.Col2);
  auto row = [](std::uint16_t r, std::uint16_t field) {
    return (RowRelative(field) ? "" : "$") + std::to_string(static_cast<int>(r) + 1);
  };
  return lead + row(area.Row1, area.Col1) + ":" + row(area.Row2, area.Col2);
}

// Bad indexes give no value here instead of an exception, so the caller can fall back. An entry
// whose first sheet is in the book's list also gives none, since SheetPrefix can name that sheet.
std::optional<std::string> XlsFormulaRenderer::ExternalBook(const XlsLinkTable& book, std::uint16_t ixti) {
  if (ixti >= book.ExternSheets().size()) return std::nullopt;
  const XlsExternSheet& entry = book.ExternSheets()[ixti];
  if (entry.SupBook >= book.SupBooks().size()) return std::nullopt;
  const XlsSupBook& supBook = book.SupBooks()[entry.SupBook];
  if (supBook.Type != XlsSupBook::Kind::External || supBook.Path.empty()) return std::nullopt;
  if (entry.FirstSheet < supBook.Sheets.size()) return std::nullopt;
  // DecodeBookPath returns a path without the leading 0x01 unchanged, so a control character can
  // still come first; such text isn't shown as a path.
  if (static_cast<unsigned char>(supBook.Path[0]) < 0x20) return std::nullopt;
  std::string path = supBook.Path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

bool XlsFormulaRenderer::IsExternal(const XlsLinkTable& book, const Ptg& token) {
  if (token.Kind != PtgKind::Area3d || token.Ixti >= book.ExternSheets().size()) return false;
  const XlsExternSheet& entry = book.ExternSheets()[token.Ixti];
  if (entry.SupBook >= book.SupBooks().size()) return false;
  const XlsSupBook& supBook = book.SupBooks()[entry.SupBook];
  return supBook.Type == XlsSupBook::Kind::External && !supBook.Path.empty();
}

std::string XlsFormulaRenderer::ToFormulaString(const XlsLinkTable& book, const std::vector<Ptg>& tokens) {
  return Rendering(book).Run(tokens);
}

}  // namespace Ruvex::Excel::Xls
