// Dialogs and editors: consent, updates, passwords, pairing, weights and pins, pickers.
#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {
// The highest number in a text sets how many arguments the caller must pass: Pin.OutOfRange goes
// up to {6} and needs seven, and Pin.AntiOutOfRange starts at {1} yet still needs five. Too few
// make FormatText throw. Some English pin texts add an "s" straight after {0}, so "row" reads
// "rows"; a value already in the plural would not fit. The pin messages quote the label of
// Adjust.Menu.LonerOn, and Adjust.Desc lists the weight names, so rewording a label means
// rewording those texts in the same language.
constexpr StringEntry kDialogsEntries[] = {
    {"Consent.AgreeEula", "Ruvex の利用規約に同意します", "I agree to the Ruvex license agreement",
     "我同意 Ruvex 许可协议"},
    {"Consent.SendTelemetry", "エラー報告を送信する", "Send error reports", "发送错误报告"},
    {"Consent.SendTelemetry.Scope",
     "この設定は Ruvex のデスクトップアプリ、コマンドライン、AI連携（MCP）に共通です。あとから詳細設定で変更できます。",
     "This setting applies to the Ruvex desktop app, command line and AI integration (MCP) alike. You can change it "
     "later in Advanced settings.",
     "此设置同样适用于 Ruvex 桌面应用、命令行和 AI 集成（MCP）。之后可以在高级设置中更改。"},
    {"Consent.Accept", "同意して始める", "Agree and start", "同意并开始"},
    {"Consent.Decline", "同意しない（終了）", "Decline (quit)", "不同意（退出）"},
    {"Update.WhatsNewButton", "新機能を見る", "See what's new", "查看新功能"},
    {"Update.Available",
     "新しいバージョン {0} が利用できます。\n"
     "（現在のバージョン：{1}）\n"
     "\n"
     "新機能を確認しますか？",
     "A new version {0} is available.\n"
     "(current version: {1})\n"
     "\n"
     "See what's new?",
     "有新版本 {0} 可用。\n"
     "（当前版本：{1}）\n"
     "\n"
     "是否查看新功能？"},
    {"Update.UpToDate", "最新のバージョン {0} をお使いです。", "You are on the latest version {0}.",
     "您使用的是最新版本 {0}。"},
    {"Update.Failed",
     "更新を確認できませんでした。ネットワーク接続を確認して、しばらくしてからもう一度お試しください。",
     "Could not check for updates. Check your network connection and try again later.",
     "无法检查更新。请检查网络连接，稍后再试。"},
    {"Password.Label", "パスワード：", "Password:", "密码："},
    {"Password.Message", "{0} はパスワードで保護されています。", "{0} is password-protected.", "{0} 受密码保护。"},
    {"Password.Wrong", "パスワードが違います。", "Incorrect password.", "密码不正确。"},
    {"Pairing.Title.File", "ファイルの対応付けを編集", "Edit file pairing", "编辑文件配对"},
    {"Pairing.Title.Sheet", "シートの対応付けを編集", "Edit sheet pairing", "编辑工作表配对"},
    {"Pairing.Desc.File",
     "相手のないファイルを反対側の相手のないファイルへドラッグすると対応付けられます。✕ "
     "で対応を解除、鉛筆でファイル内のシートの対応付けを編集、鍵でパスワードを入力します。",
     "Drag an unpaired file onto an unpaired file on the other side to pair them. ✕ unpairs them; the pencil edits the "
     "sheet pairing inside a file pair; the lock lets you enter a password.",
     "将未配对的文件拖到另一侧未配对的文件上即可配对。✕ "
     "取消配对，铅笔图标编辑文件内的工作表配对，锁图标用于输入密码。"},
    {"Pairing.Desc.Sheet",
     "相手のないシートを反対側の相手のないシートへドラッグすると対応付けられます。✕ "
     "で対応を解除、鉛筆でシートの重みとピン留めを設定します。",
     "Drag an unpaired sheet onto an unpaired sheet on the other side to pair them. ✕ unpairs them; the pencil sets "
     "weights & pins for a sheet pair.",
     "将未配对的工作表拖到另一侧未配对的工作表上即可配对。✕ 取消配对，铅笔图标设置工作表的权重和固定。"},
    {"Pairing.Unpair.Tip", "対応を解除", "Unpair", "取消配对"},
    {"Pairing.SheetCombo.Tip", "このファイル内のシートの対応付けを編集", "Edit the sheet pairing of these files",
     "编辑这些文件中的工作表配对"},
    {"Pairing.NeedPassword", "パスワードが必要です（クリックして入力）", "Password required (click to enter)",
     "需要密码（单击以输入）"},
    {"Pairing.PasswordReady", "パスワード設定済み", "Password set", "已设置密码"},
    {"Pairing.ChartSheet", "グラフシート", "Chart sheet", "图表工作表"},
    {"Pairing.KindMismatch", "グラフシートとワークシートは対応付けできません。",
     "A chart sheet cannot be paired with a worksheet.", "图表工作表不能与工作表配对。"},
    {"Pairing.SheetEditFailed", "シートの対応付けを編集できません：{0}", "Cannot edit sheet pairing: {0}",
     "无法编辑工作表配对：{0}"},
    {"Pairing.Adjust.Tip", "重みとピン留めを設定", "Set weights & pins", "设置权重和固定"},
    {"Window.SheetAdjust", "重みとピン留め", "Weights & pins", "权重和固定"},
    {"Adjust.Desc",
     "行・列見出しの外側の帯をクリックすると、重みが 標準 → 高 → 低 "
     "と切り替わります。行・列見出しを反対側の対応させたい見出しへドラッグすると、ピン留め（強制的に対応）できます。見"
     "出しを右クリックすると、ピン留めの解除や「どこにも対応させない」の指定ができます。",
     "Click the strip outside the row or column headers to cycle the weight: normal → high → low. Drag a row or column "
     "header onto the matching header on the other side to pin them (forced match). Right-click a header to unpin it "
     "or to mark it as never matching.",
     "单击行或列标题外侧的条带，可按 普通 → 高 → 低 "
     "切换权重。将行或列标题拖到另一侧要对应的标题上即可固定（强制对应）。右键单击标题可取消固定，或指定为“不与任何行列"
     "对应”。"},
    {"Adjust.Weight.Normal", "標準", "Normal", "普通"},
    {"Adjust.Weight.Emphasized", "高", "High", "高"},
    {"Adjust.Weight.Deemphasized", "低", "Low", "低"},
    {"Adjust.Reset", "すべてリセット", "Reset all", "全部重置"},
    {"Adjust.Menu.LonerOn", "どこにも対応させない", "Never match this", "不与任何行列对应"},
    {"Adjust.Menu.LonerOff", "対応を再び許可", "Allow matching again", "重新允许对应"},
    {"Adjust.Menu.Unpin", "ピン留めを解除", "Unpin", "取消固定"},
    {"Adjust.OpenFailed", "重みとピン留めを開けません：{0}", "Cannot open weights & pins: {0}",
     "无法打开权重和固定：{0}"},
    {"Pin.Axis.Row", "行", "row", "行"},
    {"Pin.Axis.Column", "列", "column", "列"},
    {"Pin.Label.Row", "行{0}", "row {0}", "第{0}行"},
    {"Pin.Label.Column", "{0}列", "column {0}", "{0}列"},
    {"Pin.OutOfRange", "{0}のピン留め {1}(A) ↔ {2}(B) が使用範囲外です（A は {3}〜{4}、B は {5}〜{6}）。",
     "The {0} pin {1}(A) ↔ {2}(B) is outside the used range (A: {3} to {4}, B: {5} to {6}).",
     "{0}固定 {1}(A) ↔ {2}(B) 超出使用范围（A 为 {3}～{4}，B 为 {5}～{6}）。"},
    {"Pin.AntiOutOfRange", "「どこにも対応させない」に指定した {1} 側の {2} が使用範囲外です（{1} は {3}〜{4}）。",
     "On side {1}, {2} is set to \"Never match this\" but is outside the used range ({1}: {3} to {4}).",
     "{1} 侧指定为“不与任何行列对应”的{2}超出使用范围（{1} 为 {3}～{4}）。"},
    {"Pin.Crossing",
     "{0}のピン留めが交差しています：({1}(A) ↔ {2}(B)) と ({3}(A) ↔ {4}(B))。ピン留めは A・B "
     "とも同じ順序で（交差しないように）指定してください。{0}"
     "の入れ替わりは移動の検出に任せるか、指定を見直してください。",
     "The {0} pins cross: ({1}(A) ↔ {2}(B)) and ({3}(A) ↔ {4}(B)). Pins must be in the same order on both A and B (no "
     "crossing). Leave swapped {0}s to move detection, or review the pins.",
     "{0}固定交叉：({1}(A) ↔ {2}(B)) 与 ({3}(A) ↔ {4}(B))。固定须在 A/B "
     "两侧按相同顺序（不交叉）指定。{0}的互换请交给移动检测，或重新检查指定。"},
    {"Pin.Conflict",
     "{0}のピン留め {1}(A) ↔ {2}(B) "
     "が「どこにも対応させない」の指定と矛盾しています。同じ{0}"
     "をピン留めと「どこにも対応させない」の両方に指定することはできません。",
     "The {0} pin {1}(A) ↔ {2}(B) conflicts with \"Never match this\". The same {0} cannot be both pinned and set to "
     "\"Never match this\".",
     "{0}固定 {1}(A) ↔ {2}(B) 与“不与任何行列对应”的指定矛盾。同一{0}不能同时指定为固定和“不与任何行列对应”。"},
    {"Pin.GapDisabled",
     "{0}の挿入・削除を考慮しない設定のため、{0}にはピン留めと「どこにも対応させない」を使えません。",
     "Pins and \"Never match this\" cannot be used for {0}s because inserted or deleted {0}s are not considered.",
     "由于未考虑{0}的插入和删除，{0}不能使用固定和“不与任何行列对应”。"},
    {"Tree.Desc",
     "相手のない項目を反対側の相手のない項目へドラッグすると対応付けられます。✕ "
     "で対応を解除、鉛筆で対応の中（下の階層のフォルダー、またはファイル内のシート）を編集します。",
     "Drag an unpaired item onto an unpaired item on the other side to pair them. ✕ unpairs them; the pencil edits "
     "inside a pair (the next folder level, or the sheets of a file pair).",
     "将未配对的项目拖到另一侧未配对的项目上即可配对。✕ "
     "取消配对，铅笔图标编辑配对内部（下一级文件夹，或文件内的工作表）。"},
    {"Tree.Kind.Folder", "フォルダー", "Folder", "文件夹"},
    {"Tree.Kind.File", "ファイル", "File", "文件"},
    {"Tree.DrillIn.Tip", "中を編集", "Edit inside", "编辑内部"},
    {"Tree.DrillInFailed", "中を編集できません：{0}", "Cannot edit inside: {0}", "无法编辑内部：{0}"},
    {"Picker.ExcelTitle", "Excel ファイルを選択", "Select an Excel file", "选择 Excel 文件"},
    {"Picker.ExcelType", "Excel ブック", "Excel workbook", "Excel 工作簿"},
    {"Picker.FolderTitle", "フォルダーを選択", "Select a folder", "选择文件夹"},
    {"Picker.WorkFolderTitle", "作業フォルダーを作成する場所を選択", "Select where to create the work folder",
     "选择创建工作文件夹的位置"},
};
}  // namespace

// Third in Strings::All(), so these rows override Common and Main and give way to the seven groups
// after them. The prefix of a key has no effect on lookup: Window.SheetAdjust sits here while
// other Window keys are in the Common group, and both end up in the same maps. A key therefore has
// to be unique across the groups, not just within this array.
std::span<const StringEntry> Strings::DialogsEntries() { return kDialogsEntries; }

}  // namespace Ruvex::Localization
