// The path checks of the tools: the fixed messages, their order of checks,
// and that existence decides before the extension is looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp {
namespace {

namespace fs = std::filesystem;

const std::string kLocal(PathGuard::LocalPathNote);
const std::string kEmpty =
    "パスが空です。このサーバはあなたのPC上で動くため、ローカルの絶対パスを指定してください。チャットに添付したファイル"
    "は参照できません（Claude 側にあり、このPCのファイルではありません）。比較したいファイルがローカルにあるなら、その"
    "フルパスを渡してください。";

template <class Check>
std::string RefusalOf(Check check, const std::string& path) {
  try {
    check(path);
  } catch (const Core::Common::UserSideException& refusal) {
    return refusal.what();
  }
  return "(passed)";
}

class PathGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Touch("book.xlsx");
    Touch("UPPER.XLSM");
    Touch("old.xls");
    Touch("data.csv");
    Touch("binary.xlsb");
    Touch("noext");
    fs::create_directory(At("folder.xlsx"));
    fs::create_directory(At("plain"));
  }
  std::string At(const std::string& name) const { return (fs::path(temp_.Path()) / name).string(); }
  void Touch(const std::string& name) const { std::ofstream(At(name)) << "x"; }

  Testing::TempFolder temp_;
};

TEST_F(PathGuardTest, WorkbookMessages) {
  const auto workbook = [](const std::string& path) { PathGuard::Workbook(path); };
  const std::string extensions = "Excel ファイル（.xlsx・.xlsm・.xls・.xltx・.xltm・.xlt）ではありません: '";
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {At("book.xlsx"), "(passed)"},
      {At("UPPER.XLSM"), "(passed)"},
      {At("old.xls"), "(passed)"},
      {"", kEmpty},
      {"   ", kEmpty},
      {"https://example.com/a.xlsx", "URL は使えません: 'https://example.com/a.xlsx" + kLocal},
      {"/tmp/x://y.xlsx", "URL は使えません: '/tmp/x://y.xlsx" + kLocal},
      {"book.xlsx", "相対パスは使えません: 'book.xlsx" + kLocal},
      {"./book.xlsx", "相対パスは使えません: './book.xlsx" + kLocal},
      {"~/book.xlsx", "相対パスは使えません: '~/book.xlsx" + kLocal},
      {"C:\\data\\book.xlsx", "相対パスは使えません: 'C:\\data\\book.xlsx" + kLocal},
      {At("folder.xlsx"),
       "ファイルではなくフォルダです: '" + At("folder.xlsx") + "'。ブックのファイルのパスを指定してください。"},
      {At("data.csv"), extensions + At("data.csv") + "'。"},
      {At("binary.xlsb"), extensions + At("binary.xlsb") + "'。"},
      {At("noext"), extensions + At("noext") + "'。"},
      {At("missing.csv"), "ファイルが見つかりません: '" + At("missing.csv") + kLocal},
      {At("missing.xlsx"), "ファイルが見つかりません: '" + At("missing.xlsx") + kLocal},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(workbook, c.path), c.expected) << c.path;
}

TEST_F(PathGuardTest, DirectoryMessages) {
  const auto directory = [](const std::string& path) { PathGuard::Directory(path); };
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {At("plain"), "(passed)"},
      {At("folder.xlsx"), "(passed)"},
      {"", kEmpty},
      {"file:///tmp", "URL は使えません: 'file:///tmp" + kLocal},
      {"plain", "相対パスは使えません: 'plain" + kLocal},
      {At("book.xlsx"), "フォルダではなくファイルです: '" + At("book.xlsx") + "'。フォルダのパスを指定してください。"},
      {At("gone"), "フォルダが見つかりません: '" + At("gone") + kLocal},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(directory, c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace Ruvex::Mcp
