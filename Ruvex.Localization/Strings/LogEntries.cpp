// Log lines and notices of comparison runs, and the report's base name.
#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {
// Holds the progress lines, notices and failure reasons of a comparison run as rows of key,
// Japanese, English and Chinese, which LogEntries exposes as one read-only span. Some notices come
// in variants: the keys ending in 3 speak of changes where their partners speak of differences,
// and the Flat ones drop the reference to a list below. Arguments are numbered, so word order may
// differ by language: in Log.UncachedFormulas {0} is the cell total and {1} the file count, though
// {1} comes first. Doubled braces there stand for literal ones, so {{differs?}} is meant to read
// {differs?}.
constexpr StringEntry kLogEntries[] = {
    {"Log.SheetStart", "シートの比較を開始します。", "Starting sheet comparison.", "开始比较工作表。"},
    {"Log.BookStart", "ブックの比較を開始します。", "Starting book comparison.", "开始比较工作簿。"},
    {"Log.FolderStart", "フォルダーの比較を開始します。", "Starting folder comparison.", "开始比较文件夹。"},
    {"Log.TreeStart", "フォルダーツリーの比較を開始します。", "Starting folder tree comparison.", "开始比较文件夹树。"},
    {"Log.Reading", "ファイルを読み込んでいます…", "Reading files…", "正在读取文件…"},
    {"Log.ComparingSheets", "ワークシートを比較しています…", "Comparing worksheets…", "正在比较工作表…"},
    {"Log.LowMemoryFallback", "行・列が多すぎるため、省メモリーモードで比較を続けます（時間がかかることがあります）。",
     "Too many rows/columns; continuing the comparison in low-memory mode (this may take a long time).",
     "行/列过多，将以低内存模式继续比较（可能需要较长时间）。"},
    {"Log.ComparingNames", "名前の定義を比較しています…", "Comparing defined names…", "正在比较名称定义…"},
    {"Log.ComparingMacros", "マクロを比較しています…", "Comparing macros…", "正在比较宏…"},
    {"Log.ComparingQueries", "Power Query を比較しています…", "Comparing Power Query…", "正在比较 Power Query…"},
    {"Log.UnreadableCharts",
     "注意：以下のシートではグラフを読めなかったため、そのシートのグラフは比較していません。結果には「?"
     "」を付けています。",
     "Note: Charts could not be read on the following sheets, so charts on those sheets were not compared. The results "
     "are marked with \"?\".",
     "注意：以下工作表中的图表无法读取，因此未比较这些工作表上的图表。结果带有“?”标记。"},
    {"Log.UnreadableFolders", "注意：以下のフォルダーの内容を読めなかったため、その側のブックは比較していません。",
     "Note: The contents of the following folders could not be read, so the workbooks on that side were not compared.",
     "注意：无法读取以下文件夹的内容，因此未比较该侧的工作簿。"},
    {"Log.UnreadableStyles",
     "注意：以下のブックの書式（styles.xml）を読めなかったため、そのブックの取り消し線は比較していません。結果には「?"
     "」を付けています。",
     "Note: The formatting (styles.xml) of the following workbooks could not be read, so strikethrough in those "
     "workbooks was not compared. The results are marked with \"?\".",
     "注意：无法读取以下工作簿的格式（styles.xml），因此未比较这些工作簿中的删除线。结果带有“?”标记。"},
    {"Log.UnreadableObjects",
     "注意：以下のシートではオブジェクト（図形、画像など）を読めなかったため、そのシートのオブジェクトは比較していませ"
     "ん。結果には「?」を付けています。",
     "Note: Objects (shapes, pictures, etc.) could not be read on the following sheets, so objects on those sheets "
     "were not compared. The results are marked with \"?\".",
     "注意：以下工作表中的对象（形状、图片等）无法读取，因此未比较这些工作表上的对象。结果带有“?”标记。"},
    {"Log.UnreadableNameBooks",
     "注意：以下のブックでは名前の定義を読めなかったため、そのブックの名前の定義は比較していません。結果には「?"
     "」を付けています。",
     "Note: Defined names could not be read in the following workbooks, so defined names in those workbooks were not "
     "compared. The results are marked with \"?\".",
     "注意：以下工作簿中的名称定义无法读取，因此未比较这些工作簿中的名称定义。结果带有“?”标记。"},
    {"Log.UnreadableNames",
     "注意：以下の名前の定義を正しく読めなかったため、比較していません。結果には「?」を付けています。",
     "Note: The following defined names could not be read correctly and were not compared. The results are marked with "
     "\"?\".",
     "注意：以下名称定义无法正确读取，因此未进行比较。结果带有“?”标记。"},
    {"Log.UnreadableMacroBooks",
     "注意：以下のブックではマクロを読めなかったため、そのブックのマクロは比較していません。結果には「?"
     "」を付けています。",
     "Note: Macros could not be read in the following workbooks, so macros in those workbooks were not compared. The "
     "results are marked with \"?\".",
     "注意：以下工作簿中的宏无法读取，因此未比较这些工作簿中的宏。结果带有“?”标记。"},
    {"Log.UnreadableQueryBooks",
     "注意：以下のブックでは Power Query を読めなかったため、そのブックの Power Query "
     "は比較していません。結果には「?」を付けています。",
     "Note: Power Query could not be read in the following workbooks, so Power Query in those workbooks was not "
     "compared. The results are marked with \"?\".",
     "注意：以下工作簿中的 Power Query 无法读取，因此未比较这些工作簿中的 Power Query。结果带有“?”标记。"},
    {"Log.UncomparedCharts",
     "注意：以下のシートのグラフは、比較中にエラーが発生したため比較していません。結果には「?」を付けています。",
     "Note: Charts on the following sheets were not compared because an error occurred while comparing them. The "
     "results are marked with \"?\".",
     "注意：以下工作表上的图表在比较时发生错误，因此未进行比较。结果带有“?”标记。"},
    {"Log.UnpaintedItems",
     "注意：以下のグラフや図形などは色付けできなかったため、色付けしたブックでは元の見た目のままです。それらの差分は比"
     "較結果で確認してください。",
     "Note: The following charts, shapes and other items could not be highlighted and keep their original appearance "
     "in the highlighted workbooks. Check the comparison report for any differences in them.",
     "注意：以下图表、形状等无法高亮显示，在高亮工作簿中保持原样。请在比较结果中查看其中的差异。"},
    {"Log.UnpaintedItems3",
     "注意：以下のグラフや図形などは色付けできなかったため、色付けしたブックでは元の見た目のままです。それらの変更は比"
     "較結果で確認してください。",
     "Note: The following charts, shapes and other items could not be highlighted and keep their original appearance "
     "in the highlighted workbooks. Check the comparison report for any changes in them.",
     "注意：以下图表、形状等无法高亮显示，在高亮工作簿中保持原样。请在比较结果中查看其中的变更。"},
    {"Log.UnpaintedItem.Chart", "グラフ", "Chart", "图表"},
    {"Log.UnpaintedItem.Shapes", "図形", "Shapes", "形状"},
    {"Log.UnpaintedItem.Comments", "コメント", "Comments", "批注"},
    {"Log.UnpaintedItem.ConditionalFormats", "条件付き書式", "Conditional formatting", "条件格式"},
    {"Log.UnpaintedItem.Legend", "凡例", "Legend", "图例"},
    {"Log.UnpaintedItem.SheetViews", "シートの表示（非表示のシート、最初に表示するシート）",
     "Sheet display (hidden sheets, the sheet shown first)", "工作表显示（隐藏的工作表、首先显示的工作表）"},
    {"Log.UnpaintedBooks",
     "注意：以下のブックは、色付けしたブックを作成できませんでした。差分は比較結果で確認してください。",
     "Note: Highlighted workbooks could not be created for the following workbooks. Check the comparison report for "
     "the differences.",
     "注意：无法为以下工作簿创建高亮工作簿。请在比较结果中查看差异。"},
    {"Log.UnpaintedBooks3",
     "注意：以下のブックは、色付けしたブックを作成できませんでした。変更は比較結果で確認してください。",
     "Note: Highlighted workbooks could not be created for the following workbooks. Check the comparison report for "
     "the changes.",
     "注意：无法为以下工作簿创建高亮工作簿。请在比较结果中查看变更。"},
    {"Log.NameReason.ScopeNotFound", "所属するシートが見つかりませんでした", "the sheet it belongs to was not found",
     "找不到所属的工作表"},
    {"Log.NameReason.RefersUnreadable", "参照を文字列に変換できませんでした（.xls）",
     "the reference could not be converted to text (.xls)", "无法将引用转换为文本（.xls）"},
    {"Log.DateSystem.1900", "1900 年日付システム", "1900 date system", "1900 日期系统"},
    {"Log.DateSystem.1904", "1904 年日付システム", "1904 date system", "1904 日期系统"},
    {"Log.StrictNotPainted", "Strict Open XML 形式のブックの色付けには対応していません",
     "coloring workbooks in Strict Open XML format is not supported", "不支持为 Strict Open XML 格式的工作簿着色"},
    {"Log.Biff5NotPainted", "Excel 5.0/95 形式のブックの色付けには対応していません",
     "coloring workbooks in Excel 5.0/95 format is not supported", "不支持为 Excel 5.0/95 格式的工作簿着色"},
    {"Log.TooManyStylesNotPainted", "セルの書式の数が上限に達しているため、色付けしたブックを作成できません",
     "the workbook has reached the maximum number of cell formats, so the highlighted workbook cannot be created",
     "该工作簿的单元格格式数量已达上限，因此无法创建高亮工作簿"},
    {"Log.StylesReduced",
     "注意：以下のブックはセルの書式が多すぎるため、色付けした一部のセルの表示形式・フォント・罫線を既定に戻しました。",
     "Note: The following workbooks have too many cell formats, so some highlighted cells were reset to the default "
     "number format, font and borders.",
     "注意：以下工作簿的单元格格式过多，因此部分高亮单元格的数字格式、字体和边框已恢复为默认值。"},
    {"Log.PaintFailed", "色付けしたブックを作成できませんでした", "the highlighted workbook could not be created",
     "无法创建高亮工作簿"},
    {"Log.PaintFailedBecause", "色付けしたブックを作成できませんでした（{0}）",
     "the highlighted workbook could not be created ({0})", "无法创建高亮工作簿（{0}）"},
    {"Log.ComparingFiles", "ファイルを比較しています…", "Comparing files…", "正在比较文件…"},
    {"Log.Painting", "差分を色付けして保存しています…", "Highlighting differences and saving…",
     "正在高亮显示差异并保存…"},
    {"Log.PaintedFolders", "差分を色付けしたファイルを保存しました…", "Saved the files with differences highlighted…",
     "已保存高亮显示差异的文件…"},
    {"Log.Reporting", "比較結果を作成しています…", "Writing the comparison report…", "正在生成比较结果…"},
    {"Log.Done", "完了しました。", "Done.", "完成。"},
    {"Log.DoneWithId", "完了しました。比較ID：{0}", "Done. Comparison ID: {0}", "完成。比较 ID：{0}"},
    {"Output.ReportBaseName", "比較結果", "report", "比较结果"},
    {"Log.FuzzyMatchingFallback",
     "注意：名前のあいまい照合でメモリーが不足したため、以下のフォルダーでは同じ名前のファイルとサブフォルダーだけを対"
     "応付けました（あいまい照合は中止しました）。",
     "Note: Fuzzy name matching ran out of memory, so in the folders below only files and subfolders with identical "
     "names were paired (fuzzy matching was abandoned).",
     "注意：名称模糊匹配时内存不足，因此在以下文件夹中仅配对了名称相同的文件和子文件夹（已放弃模糊匹配）。"},
    {"Log.FuzzyMatchingFallbackFlat",
     "注意：名前のあいまい照合でメモリーが不足したため、同じ名前のファイルだけを対応付けました（あいまい照合は中止しま"
     "した）。",
     "Note: Fuzzy name matching ran out of memory, so only files with identical names were paired (fuzzy matching was "
     "abandoned).",
     "注意：名称模糊匹配时内存不足，因此仅配对了名称相同的文件（已放弃模糊匹配）。"},
    {"Log.FuzzyMatchingFallbackSheets",
     "注意：名前のあいまい照合でメモリーが不足したため、以下のブックでは同じ名前のシートだけを対応付けました（あいまい"
     "照合は中止しました）。",
     "Note: Fuzzy name matching ran out of memory, so in the workbooks below only sheets with identical names were "
     "paired (fuzzy matching was abandoned).",
     "注意：名称模糊匹配时内存不足，因此在以下工作簿中仅配对了名称相同的工作表（已放弃模糊匹配）。"},
    {"Log.FuzzyMatchingFallbackSheetsFlat",
     "注意：名前のあいまい照合でメモリーが不足したため、同じ名前のシートだけを対応付けました（あいまい照合は中止しまし"
     "た）。",
     "Note: Fuzzy name matching ran out of memory, so only sheets with identical names were paired (fuzzy matching was "
     "abandoned).",
     "注意：名称模糊匹配时内存不足，因此仅配对了名称相同的工作表（已放弃模糊匹配）。"},
    {"Log.UncachedFormulas",
     "注意：{1} 個のファイルに、計算結果が保存されていない数式セルが合計 {0} "
     "個ありました。差分の可能性がある箇所は「{{差分あり?}}」のように「?」を付けて示しています。結果ファイルを Excel "
     "で開くと再計算した値が表示されますが、その値は比較には使われていません。保存された結果のないセルは、細かい黒の点"
     "の模様で示しています。",
     "Note: {1} file(s) had {0} formula cell(s) in total with no saved calculation result. Where they may differ, they "
     "are marked with \"?\", as in \"{{differs?}}\". Opening the result files in Excel shows recalculated values, but "
     "those were not used in the comparison. The cells with no saved result are marked with a fine black dot pattern.",
     "注意：{1} 个文件中共有 {0} 个公式单元格未保存计算结果。可能存在差异之处会像“{{有差异?}}”这样标上“?”。在 Excel "
     "中打开结果文件会显示重新计算的值，但这些值并未用于比较。没有保存结果的单元格以细密的黑色点状图案标记。"},
    {"Log.UncachedFormulas3",
     "注意：{1} 個のファイルに、計算結果が保存されていない数式セルが合計 {0} "
     "個ありました。変更の可能性がある箇所は「{{A変更?}}」のように「?」を付けて示しています。結果ファイルを Excel "
     "で開くと再計算した値が表示されますが、その値は比較には使われていません。保存された結果のないセルは、細かい黒の点"
     "の模様で示しています。",
     "Note: {1} file(s) had {0} formula cell(s) in total with no saved calculation result. Where they may have "
     "changed, they are marked with \"?\", as in \"{{A changed?}}\". Opening the result files in Excel shows "
     "recalculated values, but those were not used in the comparison. The cells with no saved result are marked with a "
     "fine black dot pattern.",
     "注意：{1} 个文件中共有 {0} 个公式单元格未保存计算结果。可能已变更之处会像“{{A变更?}}”这样标上“?”。在 Excel "
     "中打开结果文件会显示重新计算的值，但这些值并未用于比较。没有保存结果的单元格以细密的黑色点状图案标记。"},
    {"Log.DateSystemMismatch",
     "注意：以下のブックは日付システムが異なります。同じ日付がシリアル値で 1462 "
     "ずれて保存されるため、日付のセルが差分として示されます。Excel "
     "で表示される日付が同じであれば、実際の差分ではありません。",
     "Note: The following workbooks use different date systems. The same date is stored with a serial value 1462 "
     "apart, so date cells are reported as differences. If the dates shown in Excel are the same, this is not a real "
     "difference.",
     "注意：以下工作簿使用不同的日期系统。同一日期保存的序列值相差 1462，因此日期单元格会被报告为差异。如果在 Excel "
     "中显示的日期相同，则并非真正的差异。"},
    {"Log.DateSystemMismatch3",
     "注意：以下のブックは日付システムが異なります。同じ日付がシリアル値で 1462 "
     "ずれて保存されるため、日付のセルが変更として示されます。Excel "
     "で表示される日付が同じであれば、実際の変更ではありません。",
     "Note: The following workbooks use different date systems. The same date is stored with a serial value 1462 "
     "apart, so date cells are reported as changes. If the dates shown in Excel are the same, this is not a real "
     "change.",
     "注意：以下工作簿使用不同的日期系统。同一日期保存的序列值相差 1462，因此日期单元格会被报告为变更。如果在 Excel "
     "中显示的日期相同，则并非真正的变更。"},
    {"Mcp.PinsIgnored.Row",
     "注意：considerRowGaps がオフのため、行のピン留めと「どこにも対応させない」の指定は無視されました。",
     "Note: Row pins and anti-pins were ignored because considerRowGaps is off.",
     "注意：由于 considerRowGaps 已关闭，行的固定和“不与任何行列对应”的指定已被忽略。"},
    {"Mcp.PinsIgnored.Column",
     "注意：considerColumnGaps がオフのため、列のピン留めと「どこにも対応させない」の指定は無視されました。",
     "Note: Column pins and anti-pins were ignored because considerColumnGaps is off.",
     "注意：由于 considerColumnGaps 已关闭，列的固定和“不与任何行列对应”的指定已被忽略。"},
};
}  // namespace

// The span takes its length from the array type, so a new row is included without a count to
// update. Long texts are adjacent literals that the compiler joins with nothing between them, so a
// space at a break must sit inside one of the pieces. A comma lost between two languages would
// fuse them into one text and leave the row one short. The 1462 in the date notices is the gap
// between Excel's two date systems: 1 January 1904 is serial 1462 in the 1900 system and 0 in the
// 1904 system.
std::span<const StringEntry> Strings::LogEntries() { return kLogEntries; }

}  // namespace Ruvex::Localization
