// Window titles and the buttons every dialog shares.
#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {
// The \n sequences are part of the text: App.UnexpectedError puts {0} on a line of its own and a
// blank line after it, in all three languages. A literal brace in a text meant for Loc::Format has
// to be doubled, while Loc::Get returns the text unprocessed, doubled braces included.
constexpr StringEntry kCommonEntries[] = {
    {"Window.Main", "Ruvex", "Ruvex", "Ruvex"},
    {"Window.Consent", "Ruvex  -  はじめに", "Ruvex  -  Getting started", "Ruvex  -  开始使用"},
    {"Window.Settings", "詳細設定", "Advanced settings", "高级设置"},
    {"Window.UpdateNotice", "更新の確認", "Check for updates", "检查更新"},
    {"Window.Password", "パスワードの入力", "Enter password", "输入密码"},
    {"Window.Confirm", "確認", "Confirm", "确认"},
    {"Window.Error", "エラー", "Error", "错误"},
    {"Window.Warning", "警告", "Warning", "警告"},
    {"Window.TreeEdit", "対応付けの編集", "Edit pairing", "编辑配对"},
    {"App.UnexpectedError",
     "予期しないエラーが発生しました。\n"
     "{0}\n"
     "\n"
     "このまま作業を続けられますが、動作がおかしい場合はアプリを再起動してください。",
     "An unexpected error occurred.\n"
     "{0}\n"
     "\n"
     "You can keep working, but restart the app if it behaves strangely.",
     "发生了意外错误。\n"
     "{0}\n"
     "\n"
     "您可以继续操作，但如果应用运行异常，请重新启动。"},
    {"Common.Ok", "OK", "OK", "确定"},
    {"Common.Cancel", "キャンセル", "Cancel", "取消"},
    {"Common.Close", "閉じる", "Close", "关闭"},
    {"Common.Yes", "はい", "Yes", "是"},
    {"Common.No", "いいえ", "No", "否"},
};
}  // namespace

// Comes first in Strings::All(), so a key repeated in any other group overrides the text given
// here for the whole program.
std::span<const StringEntry> Strings::CommonEntries() { return kCommonEntries; }

}  // namespace Ruvex::Localization
