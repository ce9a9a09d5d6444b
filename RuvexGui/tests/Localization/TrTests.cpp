/*
 * Checks key lookup for several languages, including a key with no text, and the round trip
 * between UTF-8 std::string and QString.
 */
#include "RuvexGui/Localization/Tr.h"

#include "RuvexGui/tests/Support/GuiTestSupport.h"

namespace Ruvex::Gui {
namespace {

TEST(Tr, TheKeysTextInTheCurrentLanguageElseTheKeyItself) {
  struct Case {
    std::string_view Language;
    std::string_view Key;
    QString Text;
  };
  const Case cases[] = {
      {"en", "Window.Password", QStringLiteral("Enter password")},
      {"ja", "Window.Password", QStringLiteral("パスワードの入力")},
      {"zh", "Window.Password", QStringLiteral("输入密码")},
      {"en", "No.Such.Key", QStringLiteral("No.Such.Key")},
  };
  for (const auto& c : cases) {
    Testing::ScopedLanguage language(c.Language);
    EXPECT_EQ(Tr(c.Key), c.Text) << c.Language << " " << c.Key;
  }
}

TEST(Tr, TextsCrossBetweenUtf8AndQtUnchanged) {
  const std::string text = "言語 / Language: 简体中文 \xF0\x9F\x93\x8A";
  // 言語 gives 2 units, " / " 3, "Language:" 9, the Chinese 4 and the two remaining spaces 2, which
  // makes 20 before the surrogate pair.
  EXPECT_EQ(ToQString(text).size(), 22);  // the chart sign is two UTF-16 units
  EXPECT_EQ(ToStdString(ToQString(text)), text);
  // A null QString has to come out as an ordinary empty string.
  EXPECT_EQ(ToStdString(QString()), "");
}

}  // namespace
}  // namespace Ruvex::Gui
