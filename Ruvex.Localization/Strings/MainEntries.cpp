// The desktop main window: modes, targets, settings area and the settings dialog.
#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {
// Provides the labels, hints, tips and path errors of the main window and its settings, one row
// per key with Japanese, English and Chinese text, handed out together by MainEntries. No row
// takes an argument, so the texts can be shown as they stand. Keys follow the place of use rather
// than the word, because one Japanese word can need several translations: シート is "Worksheets"
// under Main.Mode.Sheet but "Sheet" under Main.SheetName, and 実行 is "Run" on Main.Execute but
// "Execution" as a section title. Merging rows with equal Japanese text would therefore break the
// other languages.
constexpr StringEntry kMainEntries[] = {
    {"Main.Mode.Book", "ブック", "Workbooks", "工作簿"},
    {"Main.Mode.Sheet", "シート", "Worksheets", "工作表"},
    {"Main.Mode.Folder", "フォルダー", "Folders", "文件夹"},
    {"Main.Mode.Tree", "ツリー", "Trees", "文件夹树"},
    {"Main.Browse.Tip", "参照", "Browse", "浏览"},
    {"Main.SheetName", "シート", "Sheet", "工作表"},
    {"Main.EditPairing.Tip", "対応付けを編集…", "Edit pairing…", "编辑配对…"},
    {"Main.ThreeWayHelp.Name", "3-way 比較のガイドを開く", "Open the 3-way guide", "打开三方比较指南"},
    {"Main.Execute", "実行", "Run", "运行"},
    {"Main.Result.Watermark", "ここに進行状況が表示されます。", "Progress will appear here.", "进度将显示在此处。"},
    {"Main.Grip.Tip", "ドラッグして進行状況エリアの大きさを変更", "Drag to resize the progress area",
     "拖动以调整进度区域的大小"},
    {"Main.SettingsToggle.Tip", "設定エリアの表示/非表示", "Show/hide the settings area", "显示/隐藏设置区域"},
    {"Main.Watermark.Folder", "フォルダーを選択または入力するか、ここにドラッグ＆ドロップ…",
     "Select or type a folder, or drag & drop it here…", "选择或输入文件夹，或将其拖放到此处…"},
    {"Main.Watermark.File", "Excel ファイルを選択または入力するか、ここにドラッグ＆ドロップ…",
     "Select or type an Excel file, or drag & drop it here…", "选择或输入 Excel 文件，或将其拖放到此处…"},
    {"Main.Watermark.FolderO", "元のフォルダーを選択または入力するか、ここにドラッグ＆ドロップ…",
     "Select or type the original folder, or drag & drop it here…", "选择或输入原始文件夹，或将其拖放到此处…"},
    {"Main.Watermark.FileO", "元の Excel ファイルを選択または入力するか、ここにドラッグ＆ドロップ…",
     "Select or type the original Excel file, or drag & drop it here…", "选择或输入原始 Excel 文件，或将其拖放到此处…"},
    {"Main.PathError.FileNotFound", "ファイルが見つかりません。", "File not found.", "找不到文件。"},
    {"Main.PathError.NotExcel", "Excel ファイル（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）ではありません。",
     "Not an Excel file (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt).",
     "不是 Excel 文件（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt）。"},
    {"Main.PathError.FolderNotFound", "フォルダーが見つかりません。", "Folder not found.", "找不到文件夹。"},
    {"Main.PathError.Relative", "相対パスは使えません。フルパスで指定してください。",
     "Relative paths cannot be used. Specify the full path.", "不能使用相对路径。请指定完整路径。"},
    {"Main.PathLabel.Folder", "フォルダー", "Folder", "文件夹"},
    {"Main.PathLabel.Book", "ブック", "Workbook", "工作簿"},
    {"Settings.Section.Compare", "比較", "Comparison", "比较"},
    {"Settings.ConsiderRowGaps", "行の挿入・削除", "Inserted/deleted rows", "插入/删除的行"},
    {"Settings.ConsiderColGaps", "列の挿入・削除", "Inserted/deleted columns", "插入/删除的列"},
    {"Settings.DetectMoves", "移動も検出する", "Also detect moves", "同时检测移动"},
    {"Settings.Fuzzy", "名前のあいまい照合", "Fuzzy name matching", "名称模糊匹配"},
    {"Settings.Fuzzy.Tip", "切り替えると対応付けを計算し直します（手動で編集した対応付けはリセットされます）。",
     "Toggling recomputes the pairing (manual pairing edits are reset).",
     "切换后将重新计算配对（手动编辑的配对将被重置）。"},
    {"Settings.CompareValue", "値", "Values", "值"},
    {"Settings.CompareFormula", "数式", "Formulas", "公式"},
    {"Settings.CompareExtras", "マクロなども比較", "Compare macros, etc.", "同时比较宏等"},
    {"Settings.CompareExtras.Tip",
     "マクロ（VBA）、名前の定義、Power Query も比較します。\n"
     "これらの結果はブックには色付けされず、比較結果に一覧で示されます。",
     "Also compares macros (VBA), defined names and Power Query.\n"
     "These results are not highlighted in the workbooks; they are listed in the comparison report.",
     "同时比较宏（VBA）、名称定义和 Power Query。\n"
     "这些结果不会在工作簿中高亮显示，而是列在比较结果中。"},
    {"Settings.Section.Run", "実行", "Execution", "执行"},
    {"Settings.Accuracy.Speed", "速度優先", "Fast", "速度优先"},
    {"Settings.Accuracy.Accuracy", "精度優先", "Precise", "精度优先"},
    {"Settings.Section.Report", "出力", "Output", "输出"},
    {"Settings.OpenPainted", "色付けしたブックを開く", "Open highlighted Excel files", "打开高亮显示的 Excel 文件"},
    {"Settings.ArrangeSideBySide", "色付けしたブックを並べて表示", "Arrange highlighted workbooks side by side",
     "并排显示高亮工作簿"},
    {"Settings.ShowLegend", "色付けしたブックに凡例を表示", "Show a legend in highlighted workbooks",
     "在高亮工作簿中显示图例"},
    {"Settings.TidyPaintedBooks", "色付けしたブックを見やすく整える", "Tidy highlighted workbooks", "整理高亮工作簿"},
    {"Settings.TidyPaintedBooks.Tip",
     "オンにすると、色付けしたブックを見やすく整えます：\n"
     "- 非表示のシート・行・列・セルの内容を表示する\n"
     "- 狭すぎる行・列を広げる\n"
     "- 最初に表示するシートとセルを調整する\n"
     "オフにすると、元のままにします。",
     "When on, the highlighted workbooks are tidied for reading:\n"
     "- Hidden sheets, rows, columns and cell contents are shown\n"
     "- Rows and columns too narrow to read are widened\n"
     "- The sheet and cells shown first are adjusted\n"
     "When off, the copies are left as they are.",
     "开启后，将整理高亮工作簿以便查看：\n"
     "- 显示隐藏的工作表、行、列和单元格内容\n"
     "- 加宽过窄的行和列\n"
     "- 调整首先显示的工作表和单元格\n"
     "关闭时保持原样。"},
    {"Settings.OpenReport", "比較結果を開く", "Open the comparison report", "打开比较结果"},
    {"Settings.WorkFolder", "作業フォルダー", "Work folder", "工作文件夹"},
    {"Settings.WorkFolder.Open", "開く", "Open", "打开"},
    {"Settings.WorkFolder.Change", "変更…", "Change…", "更改…"},
    {"Settings.WorkFolder.Delete", "削除…", "Delete…", "删除…"},
    {"Settings.Details", "詳細設定…", "Advanced…", "高级…"},
    {"Settings.AiLink", "AI連携…", "AI integration…", "AI 集成…"},
    {"SettingsDlg.Language", "言語：", "Language:", "语言："},
    {"SettingsDlg.Language.RestartHint", "（再起動後に反映）", "(applied after restart)", "（重启后生效）"},
    {"SettingsDlg.CheckUpdates", "起動時に更新を確認する", "Check for updates at startup", "启动时检查更新"},
    {"SettingsDlg.CheckNow", "今すぐ確認", "Check now", "立即检查"},
    {"SettingsDlg.SendError", "エラー報告を送信する", "Send error reports", "发送错误报告"},
    {"SettingsDlg.SendError.Tip",
     "エラー報告に含まれるもの：\n"
     "- プログラムとそのバージョン、OS\n"
     "- 失敗した操作、エラーの種類と発生箇所\n"
     "エラーメッセージ、ファイルのパス、ブックの内容は決して送信しません。\n"
     "この設定は Ruvex のデスクトップアプリ、コマンドライン、AI連携に共通です。",
     "An error report contains:\n"
     "- The program, its version and the operating system\n"
     "- The operation that failed, the kind of error and where it occurred\n"
     "It never contains error messages, file paths or workbook contents.\n"
     "This setting applies to the Ruvex desktop app, command line and AI integration alike.",
     "错误报告包含：\n"
     "- 程序及其版本、操作系统\n"
     "- 失败的操作、错误类型及发生位置\n"
     "绝不包含错误消息、文件路径或工作簿内容。\n"
     "此设置同样适用于 Ruvex 桌面应用、命令行和 AI 集成。"},
    {"SettingsDlg.SendError.Details", "詳しく見る", "Learn more", "了解详情"},
    {"SettingsDlg.OpenFile", "設定ファイルを開く", "Open settings file", "打开设置文件"},
    {"SettingsDlg.Reset", "設定をリセット…", "Reset settings…", "重置设置…"},
};
}  // namespace

// The array has internal linkage, so code elsewhere reaches these rows through this span and not
// by the array's name. Some texts depend on others and must change with them. The uncached-formula
// warnings in the messages table send the user to "Formulas" under "Comparison", which are the
// texts of Settings.CompareFormula and Settings.Section.Compare here, in each language.
// Main.PathError.NotExcel spells out six extensions in all three languages, so a change to the
// list means three edits. SettingsDlg.SendError.Tip tells users what an error report contains and
// leaves out, so its wording has to match what is sent.
std::span<const StringEntry> Strings::MainEntries() { return kMainEntries; }

}  // namespace Ruvex::Localization
