/*
 * Runs a folder and a tree comparison, then opens the saved index report as a zip package and
 * checks its links against the disk and against its own sheets. ReadReportLinks picks tags and
 * attributes out of the XML parts with regular expressions and sorts the links into a ReportLinks.
 * ExpectIndexLinksEveryCopy then follows them both ways: from the index to files, folders and book
 * sheets, and from each book sheet back to the index.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::UseCase::FolderComparisonRunner;
using Ruvex::UseCase::TreeComparisonRunner;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

std::string LinkFixture(const char* path) { return std::string(RUVEX_FIXTURES_DIR) + "/" + path; }

// The links of a saved report, read back from the package as a spreadsheet
// application would see them.
struct ReportLinks {
  // The unescaped name of the first sheet. Locations that start with it lead to the index, the
  // others to book sheets.
  std::string IndexName;
  std::map<std::string, std::string> IndexExternal;          // cell -> target
  std::map<std::string, std::string> IndexInternal;          // cell -> location
  std::vector<std::vector<std::string>> BookSheetLocations;  // internal locations of sheets 2..n
  // Counts the index too, so the number of book sheets is one less.
  std::size_t SheetCount = 0;
};

std::map<std::string, std::string> AttributesOf(const std::string& tag) {
  // Takes attributes in double quotes only. The colon in the name pattern lets prefixed names such
  // as "r:id" come through whole.
  static const std::regex attribute(R"re(([\w:]+)="([^"]*)")re");
  std::map<std::string, std::string> out;
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

std::vector<std::map<std::string, std::string>> TagsOf(const std::string& xml, const std::string& name) {
  // The whitespace after the name is required, so "sheet" does not match "<sheets>" or
  // "<sheetData>". It also means a tag without attributes is not found.
  const std::regex element("<" + name + R"re(\s[^>]*>)re");
  std::vector<std::map<std::string, std::string>> out;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it)
    out.push_back(AttributesOf(it->str()));
  return out;
}

std::string XmlUnescaped(std::string text) {
  // The ampersand comes last on purpose: "&amp;lt;" must turn into "&lt;", and decoding "&amp;"
  // first would carry it on to "<".
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
    // The search resumes behind the inserted text, so a replacement is not decoded twice:
    // "&amp;amp;" becomes "&amp;".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  return text;
}

ReportLinks ReadReportLinks(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  const auto zip = Ruvex::Excel::Formats::ZipArchive::FromDescriptor(fd);
  // A part that is not in the package reads as empty text and so yields no tags. A sheet without a
  // relationships part is therefore no error.
  const auto part = [&](const std::string& name) -> std::string {
    const auto* entry = zip->FindExact(name);
    return entry ? zip->ReadAll(*entry, 64ull << 20) : std::string();
  };
  ReportLinks links;
  const auto sheets = TagsOf(part("xl/workbook.xml"), "sheet");
  links.SheetCount = sheets.size();
  if (sheets.empty()) return links;
  // The first sheet listed is taken to be sheet1.xml, and the nth to be sheet n. The part names
  // are not looked up, so the report has to number its parts in workbook order.
  links.IndexName = XmlUnescaped(sheets[0].at("name"));

  // An external link in the sheet holds only an ID; its target is in the relationships part. This
  // map must be filled before the links are read, and at() throws for an ID it does not know.
  std::map<std::string, std::string> targets;
  for (auto& rel : TagsOf(part("xl/worksheets/_rels/sheet1.xml.rels"), "Relationship"))
    targets[rel["Id"]] = XmlUnescaped(rel["Target"]);
  for (auto& link : TagsOf(part("xl/worksheets/sheet1.xml"), "hyperlink")) {
    if (link.count("r:id")) links.IndexExternal[link["ref"]] = targets.at(link["r:id"]);
    if (link.count("location")) links.IndexInternal[link["ref"]] = XmlUnescaped(link["location"]);
  }
  // A sheet without links still adds an empty list, so the missing way back is noticed later.
  // Entry 0 belongs to sheet 2.
  for (std::size_t n = 2; n <= sheets.size(); ++n) {
    std::vector<std::string> locations;
    for (auto& link : TagsOf(part("xl/worksheets/sheet" + std::to_string(n) + ".xml"), "hyperlink"))
      if (link.count("location")) locations.push_back(XmlUnescaped(link["location"]));
    links.BookSheetLocations.push_back(locations);
  }
  return links;
}

// Every link of the index leads to something on disk, every file the run wrote
// (but the report and the `unlinked` plain copies of sides that could not be
// read) is linked from a row, every differing pair's sheet is linked
// from its row, and each such sheet links back to that row.
void ExpectIndexLinksEveryCopy(const std::string& out, const std::string& reportPath,
                               const std::set<std::string>& unlinked = {}) {
  const ReportLinks links = ReadReportLinks(reportPath);
  // With no sheets, SheetCount - 1 below would wrap around to a huge unsigned number.
  ASSERT_GE(links.SheetCount, 1u);

  std::set<fs::path> linked;
  for (const auto& [cell, target] : links.IndexExternal) {
    // Web links have no file on disk to look for.
    if (target.starts_with("http://") || target.starts_with("https://")) continue;
    EXPECT_TRUE(fs::exists(target)) << cell << " -> " << target;
    linked.insert(fs::path(target).lexically_normal());
  }
  std::size_t copies = 0;
  for (const auto& item : fs::recursive_directory_iterator(out)) {
    const fs::path file = fs::absolute(item.path()).lexically_normal();
    // The iterator does not visit the output folder itself, so only the folders below it need a
    // link.
    if (item.is_directory()) {
      EXPECT_TRUE(linked.count(file)) << "folder without a link: " << file;
    } else if (file != fs::absolute(reportPath).lexically_normal()) {
      ++copies;
      // The names in `unlinked` are relative to the output folder. The check works both ways: a
      // listed file that does have a link fails too.
      const bool expected = !unlinked.count(item.path().lexically_relative(out).string());
      EXPECT_EQ(linked.count(file) == 1, expected) << file;
    }
  }
  // An empty output folder would pass the loop without checking anything.
  EXPECT_GT(copies, 0u);

  // Links to book sheets from the index, and the way back.
  const std::string indexPrefix = "'" + links.IndexName + "'!";
  std::map<std::string, std::string> rowOfSheet;  // quoted sheet name -> index cell
  // The key is the text before the first "!", so several links to one sheet count once. The size
  // check then finds any book sheet that no row links to.
  for (const auto& [cell, location] : links.IndexInternal)
    if (!location.starts_with(indexPrefix)) rowOfSheet[location.substr(0, location.find('!'))] = cell;
  EXPECT_EQ(rowOfSheet.size(), links.SheetCount - 1);
  std::set<std::string> backRows;
  for (const auto& locations : links.BookSheetLocations) {
    bool back = false;
    for (const std::string& location : locations) {
      if (!location.starts_with(indexPrefix)) continue;
      back = true;
      // The extra 1 skips a single column letter: behind the prefix, "A12" leaves "12". A column
      // with two letters would not work here.
      backRows.insert(location.substr(indexPrefix.size() + 1));  // the row number after "A"
    }
    EXPECT_TRUE(back) << "a book sheet without a link back to the index";
  }
  std::set<std::string> linkRows;
  for (const auto& [sheet, cell] : rowOfSheet) linkRows.insert(cell.substr(cell.find_first_of("0123456789")));
  // Both sets hold row numbers as text, so a link placed in C12 and a way back to A12 agree on
  // "12" although the columns differ.
  EXPECT_EQ(backRows, linkRows);
}

}  // namespace

TEST(IndexReportLinks, FolderRunLinksEveryRowToItsCopyAndBack) {
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  const std::string out = dir / "20260102-030405-006-bcd9";
  const auto context = FolderComparisonRunner::Prepare(LinkFixture("folders/A"), LinkFixture("folders/B"), {});
  const auto result = FolderComparisonRunner::Execute(context.get(), &context->AutoPairing, out,
                                                      {.Colors = &Ruvex::Excel::PaintColors::Default()});
  ASSERT_TRUE(result.ReportPath);
  // Broken.xlsx cannot be read on side A: its plain copy is kept but not offered as a result.
  ExpectIndexLinksEveryCopy(out, *result.ReportPath, {"【A】A/【bcd9】【A-2】Broken.xlsx"});
}

TEST(IndexReportLinks, TreeRunLinksEveryRowToItsCopyAndBack) {
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  const std::string out = dir / "20260102-030405-006-bcd9";
  auto context = TreeComparisonRunner::Prepare(LinkFixture("tree/A"), LinkFixture("tree/B"), {});
  const auto result =
      TreeComparisonRunner::Execute(context.get(), out, {.Colors = &Ruvex::Excel::PaintColors::Default()});
  ASSERT_TRUE(result.ReportPath);
  // With no exceptions passed, every file copied by the tree run and every folder at any depth
  // must have a link.
  ExpectIndexLinksEveryCopy(out, *result.ReportPath);
}
