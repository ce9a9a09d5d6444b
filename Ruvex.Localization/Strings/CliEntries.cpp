// Runner refusals and the command-line program's output and errors.
#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {
// Fields are positional: key, Japanese, English, Chinese. Swapping two texts still compiles but
// shows the wrong language. The three texts of an entry share one argument list, so a number must
// mean the same thing in each, wherever it stands. Cli.Error.SessionNotSaved puts {1} before {0}:
// arguments "a" and "b" give "Cannot save the session record (b): a". Adjacent literals join with
// nothing between them, so a space at the break has to be inside a literal. The Excel extension
// list occurs in three entries, and Cli.Error.BadLang spells out the codes of kLanguages; change
// these together.
constexpr StringEntry kCliEntries[] = {
    {"Runner.SheetNotFound", "シート「{0}」が見つかりません（{1}）。", "Worksheet \"{0}\" was not found ({1}).",
     "找不到工作表“{0}”（{1}）。"},
    {"SelfCompare.SameSheet", "同じブックの同じワークシート同士は比較できません。",
     "Cannot compare a worksheet with itself in the same workbook.", "不能将同一工作簿中的工作表与其自身比较。"},
    {"SelfCompare.SameBook", "同じブック同士は比較できません。", "Cannot compare a workbook with itself.",
     "不能将工作簿与其自身比较。"},
    {"SelfCompare.SameFolder", "同じフォルダー同士は比較できません。", "Cannot compare a folder with itself.",
     "不能将文件夹与其自身比较。"},
    {"Cli.Result.ComparisonId", "比較ID：{0}", "Comparison ID: {0}", "比较 ID：{0}"},
    {"Cli.Result.Output", "色付けしたブック：", "Highlighted workbooks:", "高亮工作簿："},
    {"Cli.Result.OutputFolders", "色付けしたフォルダー：", "Highlighted folders:", "高亮文件夹："},
    {"Cli.Result.Report", "比較結果：", "Comparison report:", "比较结果："},
    {"Cli.Error.TargetNotFound", "指定したファイルまたはフォルダーが見つかりません：{0}",
     "The specified file or folder was not found: {0}", "找不到指定的文件或文件夹：{0}"},
    {"Cli.Error.MixedTargets",
     "A と B は、どちらも Excel "
     "ファイル（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）にするか、どちらもフォルダーにしてください。",
     "A and B must both be Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) or both be folders.",
     "A 和 B 必须都是 Excel 文件（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）或都是文件夹。"},
    {"Cli.Error.NotExcelFile", "比較できるのは Excel ファイル（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）だけです：{0}",
     "Only Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) can be compared: {0}",
     "只能比较 Excel 文件（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）：{0}"},
    {"Cli.Error.EncryptedUnsupported", "CLI ではパスワード付きのブックを比較できません（GUI を使ってください）：{0}",
     "The CLI cannot compare password-protected workbooks (use the GUI): {0}",
     "CLI 无法比较受密码保护的工作簿（请使用 GUI）：{0}"},
    {"Cli.Error.Generic", "エラー：{0}", "Error: {0}", "错误：{0}"},
    {"Cli.Error.OptionNeedsOutput", "オプション {0} には出力フォルダーの指定が必要です。",
     "Option {0} requires an output folder.", "选项 {0} 需要指定输出文件夹。"},
    {"Cli.Error.OptionNeedsValue", "オプション {0} には値が必要です。", "Option {0} requires a value.",
     "选项 {0} 需要一个值。"},
    {"Cli.Error.UnknownOption", "不明なオプション：{0}", "Unknown option: {0}", "未知选项：{0}"},
    {"Cli.Error.BadAccuracy", "--accuracy には speed / precise のいずれかを指定してください：{0}",
     "--accuracy must be one of speed / precise: {0}", "--accuracy 必须是 speed / precise 之一：{0}"},
    {"Cli.Error.BadLang", "--lang には ja / en / zh のいずれかを指定してください：{0}",
     "--lang must be one of ja / en / zh: {0}", "--lang 必须是 ja / en / zh 之一：{0}"},
    {"Cli.Error.RecursiveNeedsFolders", "-r はフォルダーを比較するときだけ使えます。",
     "-r can only be used when comparing folders.", "-r 只能在比较文件夹时使用。"},
    {"Cli.Error.OptionConflict", "{0} と {1} は同時に使えません。", "{0} and {1} cannot be used together.",
     "{0} 和 {1} 不能同时使用。"},
    {"Cli.Error.NeedTwoTargets",
     "比較する対象を 2 つ（3-way 比較では 3 つ）、すべてファイルかすべてフォルダーで指定してください。",
     "Specify two targets to compare (three for a 3-way comparison), all files or all folders.",
     "请指定两个比较对象（三方比较为三个），须全部为文件或全部为文件夹。"},
    {"Cli.Error.BaseWithThreeTargets",
     "--base は対象 3 つの指定と一緒には使えません（O はどちらか一方の方法で指定してください）。",
     "--base cannot be combined with three targets (specify O in one way only).",
     "--base 不能与三个对象同时使用（请只用一种方式指定 O）。"},
    {"Cli.Error.BaseNeedsTwoTargets", "--base を使うときは、比較する対象を 2 つ（A と B）指定してください。",
     "With --base, specify two targets to compare (A and B).", "使用 --base 时，请指定两个比较对象（A 和 B）。"},
    {"Cli.Error.OutputFolderUnavailable", "出力フォルダーを作成できません：{0}", "Cannot create the output folder: {0}",
     "无法创建输出文件夹：{0}"},
    {"Cli.Error.SessionNotSaved", "セッションの記録を保存できません（{1}）：{0}",
     "Cannot save the session record ({1}): {0}", "无法保存会话记录（{1}）：{0}"},
    {"Cli.Error.ThreeWayMixedTargets",
     "O・A・B は、すべて Excel "
     "ファイル（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）にするか、すべてフォルダーにしてください。",
     "O, A and B must all be Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) or all be folders.",
     "O、A、B 必须全部是 Excel 文件（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）或全部是文件夹。"},
    {"Cli.Error.UsageHint",
     "v2.0.0 でコマンドの書式と既定の終了コードが変わりました。使い方は ruvex --help で確認できます。",
     "The command syntax and the default exit code changed in v2.0.0. Run ruvex --help for usage.",
     "自 v2.0.0 起，命令语法和默认退出代码已更改。运行 ruvex --help 查看用法。"},
    {"Cli.Git.BadArgs",
     "ruvex git の引数が正しくありません。Git の外部差分ドライバー（command = ruvex git）または difftool（cmd = ruvex "
     "git \"$LOCAL\" \"$REMOTE\" \"$MERGED\"）から呼び出してください。",
     "Invalid arguments for ruvex git. Call it as a Git external diff driver (command = ruvex git) or from difftool "
     "(cmd = ruvex git \"$LOCAL\" \"$REMOTE\" \"$MERGED\").",
     "ruvex git 的参数无效。请作为 Git 外部差异驱动程序（command = ruvex git）或从 difftool（cmd = ruvex git "
     "\"$LOCAL\" "
     "\"$REMOTE\" \"$MERGED\"）调用。"},
    {"Cli.Error.OptionNotAllowedFor", "{0} は ruvex {1} では使えません。", "{0} cannot be used with ruvex {1}.",
     "{0} 不能用于 ruvex {1}。"},
    {"Cli.Open.BadArgs", "ruvex open に指定できる引数は 1 つまで（比較ID またはフォルダー）です。",
     "ruvex open takes at most one argument (a comparison ID or a folder).",
     "ruvex open 最多接受一个参数（比较 ID 或文件夹）。"},
    {"Cli.Open.NoResults", "開く比較結果がありません。", "No comparison result to open.", "没有可打开的比较结果。"},
    {"Cli.Open.NotFound", "指定した比較結果が見つかりません：{0}", "The specified comparison result was not found: {0}",
     "找不到指定的比较结果：{0}"},
    {"Cli.Open.OutputsMissing",
     "比較ID {0} の色付けしたブックと比較結果が見つかりません（削除または移動された可能性があります）：{1}",
     "The highlighted workbooks and comparison report of comparison ID {0} were not found (they may have been deleted "
     "or moved): {1}",
     "找不到比较 ID {0} 的高亮工作簿和比较结果（可能已被删除或移动）：{1}"},
    {"Cli.Open.Opening", "開いています：{0}", "Opening: {0}", "正在打开：{0}"},
};
}  // namespace

// The span covers a constant array with static storage, so it stays valid and copies nothing. Its
// length comes from the array, so a new row reaches Loc through Strings::All() without a count to
// update. This group is seventh there: a key repeated from an earlier group replaces that text,
// and one repeated in the Text, Report or AiLink group is replaced. Keys match exactly, including
// case; a misspelt one raises no error and shows up as the key itself.
std::span<const StringEntry> Strings::CliEntries() { return kCliEntries; }

}  // namespace Ruvex::Localization
