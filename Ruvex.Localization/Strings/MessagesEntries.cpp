// Messages and warnings of the desktop application.
#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {
// Carries the desktop application's errors, warnings and confirmation questions as rows of key,
// Japanese, English and Chinese, returned as one span by MessagesEntries. The larger warnings
// exist in variants: Folder counts files or file sets instead of workbooks, a final 3 speaks of
// changes instead of differences, and InDialog leaves out the advice to set the pairing before
// comparing. In the uncached-formula rows {0} is the cell total and {1} the book or file count, so
// 12 and 3 give "3 of the compared workbooks contained 12 formula cell(s)". Swapping the arguments
// would still format but report wrong numbers.
constexpr StringEntry kMessagesEntries[] = {
    {"Vm.PasswordUnconfirmed", "パスワードを確認できなかったため、このファイルは読み込みませんでした。",
     "The password could not be verified, so this file was not loaded.", "无法验证密码，因此未加载此文件。"},
    {"Vm.ReadError", "読み込みエラー：{0}", "Read error: {0}", "读取错误：{0}"},
    {"Vm.PickError", "選択したフォルダーまたはファイルを認識できませんでした：{0}",
     "The selected folder or file could not be recognized: {0}", "无法识别所选的文件夹或文件：{0}"},
    {"Vm.CompareError", "比較エラー：{0}", "Comparison error: {0}", "比较错误：{0}"},
    {"Vm.OpenFailed",
     "比較は完了しましたが、結果ファイルを開けませんでした：{0}\n"
     "結果ファイルは作業フォルダーにあります。",
     "The comparison finished, but the result files could not be opened: {0}\n"
     "The result files are in the work folder.",
     "比较已完成，但无法打开结果文件：{0}\n"
     "结果文件位于工作文件夹中。"},
    {"Vm.OpenTargetFailed", "開けませんでした：{0}", "Could not open: {0}", "无法打开：{0}"},
    {"Vm.DecryptedWarning",
     "注意：結果の Excel "
     "ファイルは、パスワードを解除した状態で作業フォルダーに保存されています。必要に応じて、あとで作業フォルダーから削"
     "除してください。",
     "Note: The result Excel files are saved in the work folder with the password removed. Delete them from the work "
     "folder afterward if needed.",
     "注意：结果 Excel 文件以解除密码的状态保存在工作文件夹中。如有需要，请稍后从工作文件夹中删除。"},
    {"Vm.UncachedFormulasWarning",
     "比較したブックのうち {1} 個に、計算結果が保存されていない数式セルが合計 {0} 個ありました。Ruvex "
     "は数式の計算結果を値として比較するため、差分の可能性がある箇所は「{{差分あり?}}」のように「?"
     "」を付けて示しています。\n"
     "\n"
     "色付けした結果ファイルを開くと Excel "
     "がその場で再計算して値を表示しますが、その値は比較には使われていません。保存された結果のないセルは、細かい黒の点"
     "の模様で示しています。\n"
     "\n"
     "数式そのものを比較するには、「比較」の「数式」を使ってください。",
     "{1} of the compared workbooks contained {0} formula cell(s) in total whose calculation results were not saved. "
     "Ruvex compares the calculated results of formulas as values, so where they may differ, they are marked with "
     "\"?\", as in \"{{differs?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\".",
     "所比较的工作簿中有 {1} 个共包含 {0} 个未保存计算结果的公式单元格。Ruvex "
     "将公式的计算结果作为值进行比较，因此可能存在差异之处会像“{{有差异?}}”这样标上“?”。\n"
     "\n"
     "打开高亮显示的结果文件时，Excel "
     "会当场重新计算并显示值，但这些值并未用于比较。没有保存结果的单元格以细密的黑色点状图案标记。\n"
     "\n"
     "如需比较公式本身，请使用“比较”中的“公式”。"},
    {"Vm.UncachedFormulasWarning3",
     "比較したブックのうち {1} 個に、計算結果が保存されていない数式セルが合計 {0} 個ありました。Ruvex "
     "は数式の計算結果を値として比較するため、変更の可能性がある箇所は「{{A変更?}}」のように「?"
     "」を付けて示しています。\n"
     "\n"
     "色付けした結果ファイルを開くと Excel "
     "がその場で再計算して値を表示しますが、その値は比較には使われていません。保存された結果のないセルは、細かい黒の点"
     "の模様で示しています。\n"
     "\n"
     "数式そのものを比較するには、「比較」の「数式」を使ってください。",
     "{1} of the compared workbooks contained {0} formula cell(s) in total whose calculation results were not saved. "
     "Ruvex compares the calculated results of formulas as values, so where they may have changed, they are marked "
     "with \"?\", as in \"{{A changed?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\".",
     "所比较的工作簿中有 {1} 个共包含 {0} 个未保存计算结果的公式单元格。Ruvex "
     "将公式的计算结果作为值进行比较，因此可能已变更之处会像“{{A变更?}}”这样标上“?”。\n"
     "\n"
     "打开高亮显示的结果文件时，Excel "
     "会当场重新计算并显示值，但这些值并未用于比较。没有保存结果的单元格以细密的黑色点状图案标记。\n"
     "\n"
     "如需比较公式本身，请使用“比较”中的“公式”。"},
    {"Vm.UncachedFormulasWarningFolder3",
     "比較したファイルのうち {1} 個に、計算結果が保存されていない数式セルが合計 {0} 個ありました。Ruvex "
     "は数式の計算結果を値として比較するため、変更の可能性がある箇所は「{{A変更?}}」のように「?"
     "」を付けて示しています。\n"
     "\n"
     "色付けした結果ファイルを開くと Excel "
     "がその場で再計算して値を表示しますが、その値は比較には使われていません。保存された結果のないセルは、細かい黒の点"
     "の模様で示しています。\n"
     "\n"
     "数式そのものを比較するには、「比較」の「数式」を使ってください。",
     "{1} of the compared files contained {0} formula cell(s) in total whose calculation results were not saved. Ruvex "
     "compares the calculated results of formulas as values, so where they may have changed, they are marked with "
     "\"?\", as in \"{{A changed?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\".",
     "所比较的文件中有 {1} 个共包含 {0} 个未保存计算结果的公式单元格。Ruvex "
     "将公式的计算结果作为值进行比较，因此可能已变更之处会像“{{A变更?}}”这样标上“?”。\n"
     "\n"
     "打开高亮显示的结果文件时，Excel "
     "会当场重新计算并显示值，但这些值并未用于比较。没有保存结果的单元格以细密的黑色点状图案标记。\n"
     "\n"
     "如需比较公式本身，请使用“比较”中的“公式”。"},
    {"Vm.UncachedFormulasWarningFolder",
     "比較したファイルのうち {1} 個に、計算結果が保存されていない数式セルが合計 {0} 個ありました。Ruvex "
     "は数式の計算結果を値として比較するため、差分の可能性がある箇所は「{{差分あり?}}」のように「?"
     "」を付けて示しています。\n"
     "\n"
     "色付けした結果ファイルを開くと Excel "
     "がその場で再計算して値を表示しますが、その値は比較には使われていません。保存された結果のないセルは、細かい黒の点"
     "の模様で示しています。\n"
     "\n"
     "数式そのものを比較するには、「比較」の「数式」を使ってください。",
     "{1} of the compared files contained {0} formula cell(s) in total whose calculation results were not saved. Ruvex "
     "compares the calculated results of formulas as values, so where they may differ, they are marked with \"?\", as "
     "in \"{{differs?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\".",
     "所比较的文件中有 {1} 个共包含 {0} 个未保存计算结果的公式单元格。Ruvex "
     "将公式的计算结果作为值进行比较，因此可能存在差异之处会像“{{有差异?}}”这样标上“?”。\n"
     "\n"
     "打开高亮显示的结果文件时，Excel "
     "会当场重新计算并显示值，但这些值并未用于比较。没有保存结果的单元格以细密的黑色点状图案标记。\n"
     "\n"
     "如需比较公式本身，请使用“比较”中的“公式”。"},
    {"Vm.FuzzyMatchingFallbackWarning",
     "名前のあいまい照合でメモリーが不足したため、以下のフォルダーでは同じ名前のファイルとサブフォルダーだけを対応付け"
     "ました（あいまい照合は中止しました）。{0}\n"
     "\n"
     "必要に応じて、比較前の調整で対応付けを指定してください。",
     "Fuzzy name matching ran out of memory, so in the folders below only files and subfolders with identical names "
     "were paired (fuzzy matching was abandoned).{0}\n"
     "\n"
     "If needed, specify the pairing in the adjustment step before comparing.",
     "名称模糊匹配时内存不足，因此在以下文件夹中仅配对了名称相同的文件和子文件夹（已放弃模糊匹配）。{0}\n"
     "\n"
     "如有需要，请在比较前的调整步骤中指定配对。"},
    {"Vm.FuzzyMatchingFallbackWarningFlat",
     "名前のあいまい照合でメモリーが不足したため、同じ名前のファイルだけを対応付けました（あいまい照合は中止しました）"
     "。\n"
     "\n"
     "必要に応じて、比較前の調整で対応付けを指定してください。",
     "Fuzzy name matching ran out of memory, so only files with identical names were paired (fuzzy matching was "
     "abandoned).\n"
     "\n"
     "If needed, specify the pairing in the adjustment step before comparing.",
     "名称模糊匹配时内存不足，因此仅配对了名称相同的文件（已放弃模糊匹配）。\n"
     "\n"
     "如有需要，请在比较前的调整步骤中指定配对。"},
    {"Vm.FuzzyMatchingFallbackSheetsWarning",
     "名前のあいまい照合でメモリーが不足したため、以下のブックでは同じ名前のシートだけを対応付けました（あいまい照合は"
     "中止しました）。{0}\n"
     "\n"
     "必要に応じて、比較前の調整で対応付けを指定してください。",
     "Fuzzy name matching ran out of memory, so in the workbooks below only sheets with identical names were paired "
     "(fuzzy matching was abandoned).{0}\n"
     "\n"
     "If needed, specify the pairing in the adjustment step before comparing.",
     "名称模糊匹配时内存不足，因此在以下工作簿中仅配对了名称相同的工作表（已放弃模糊匹配）。{0}\n"
     "\n"
     "如有需要，请在比较前的调整步骤中指定配对。"},
    {"Vm.FuzzyMatchingFallbackSheetsWarningFlat",
     "名前のあいまい照合でメモリーが不足したため、同じ名前のシートだけを対応付けました（あいまい照合は中止しました）。"
     "\n"
     "\n"
     "必要に応じて、比較前の調整で対応付けを指定してください。",
     "Fuzzy name matching ran out of memory, so only sheets with identical names were paired (fuzzy matching was "
     "abandoned).\n"
     "\n"
     "If needed, specify the pairing in the adjustment step before comparing.",
     "名称模糊匹配时内存不足，因此仅配对了名称相同的工作表（已放弃模糊匹配）。\n"
     "\n"
     "如有需要，请在比较前的调整步骤中指定配对。"},
    {"Vm.FuzzyMatchingFallbackMore", "ほか {0} 件", "and {0} more", "另有 {0} 个"},
    {"Vm.FuzzyMatchingFallbackInDialog",
     "名前のあいまい照合でメモリーが不足したため、同じ名前のファイルとサブフォルダーだけを対応付けました（あいまい照合"
     "は中止しました）。",
     "Fuzzy name matching ran out of memory, so only files and subfolders with identical names were paired (fuzzy "
     "matching was abandoned).",
     "名称模糊匹配时内存不足，因此仅配对了名称相同的文件和子文件夹（已放弃模糊匹配）。"},
    {"Vm.FuzzyMatchingFallbackSheetsInDialog",
     "名前のあいまい照合でメモリーが不足したため、同じ名前のシートだけを対応付けました（あいまい照合は中止しました）。",
     "Fuzzy name matching ran out of memory, so only sheets with identical names were paired (fuzzy matching was "
     "abandoned).",
     "名称模糊匹配时内存不足，因此仅配对了名称相同的工作表（已放弃模糊匹配）。"},
    {"Vm.FuzzyMatchingFallbackInDialogFlat",
     "名前のあいまい照合でメモリーが不足したため、同じ名前のファイルだけを対応付けました（あいまい照合は中止しました）"
     "。",
     "Fuzzy name matching ran out of memory, so only files with identical names were paired (fuzzy matching was "
     "abandoned).",
     "名称模糊匹配时内存不足，因此仅配对了名称相同的文件（已放弃模糊匹配）。"},
    {"Vm.DateSystemMismatchWarning",
     "比較したブックの日付システムが異なります（一方は 1904 年日付システムで作成されています）。\n"
     "\n"
     "Ruvex は日付をシリアル値（内部の数値）で比較します。1904 年日付システムのブックでは同じ日付が 1462 "
     "小さい値で保存されるため、日付のセルが差分として示されます。\n"
     "\n"
     "Excel で開いたときに表示される日付が同じであれば、実際の差分ではありません。ブックの日付システムは、Excel "
     "の［ファイル］→［オプション］→［詳細設定］で確認できます。",
     "The compared workbooks use different date systems (one of them was created with the 1904 date system).\n"
     "\n"
     "Ruvex compares dates as serial values (the internal numbers). A workbook using the 1904 date system stores the "
     "same date with a value 1462 lower, so the date cells are reported as differences.\n"
     "\n"
     "If the dates shown when you open the files in Excel are the same, this is not a real difference. You can check a "
     "workbook's date system in Excel under File → Options → Advanced.",
     "所比较的工作簿使用不同的日期系统（其中一个是用 1904 日期系统创建的）。\n"
     "\n"
     "Ruvex 按序列值（内部数值）比较日期。使用 1904 日期系统的工作簿保存同一日期时，其值小 "
     "1462，因此日期单元格会被报告为差异。\n"
     "\n"
     "如果在 Excel 中打开时显示的日期相同，则并非真正的差异。可以在 Excel "
     "的“文件”→“选项”→“高级”中查看工作簿的日期系统。"},
    {"Vm.DateSystemMismatchWarningFolder",
     "比較したファイルの組のうち {0} 組で日付システムが異なります（一方は 1904 年日付システムで作成されています）。\n"
     "\n"
     "Ruvex は日付をシリアル値（内部の数値）で比較します。1904 年日付システムのブックでは同じ日付が 1462 "
     "小さい値で保存されるため、日付のセルが差分として示されます。\n"
     "\n"
     "Excel で開いたときに表示される日付が同じであれば、実際の差分ではありません。ブックの日付システムは、Excel "
     "の［ファイル］→［オプション］→［詳細設定］で確認できます。",
     "{0} of the compared file pairs use different date systems (one of them was created with the 1904 date system).\n"
     "\n"
     "Ruvex compares dates as serial values (the internal numbers). A workbook using the 1904 date system stores the "
     "same date with a value 1462 lower, so the date cells are reported as differences.\n"
     "\n"
     "If the dates shown when you open the files in Excel are the same, this is not a real difference. You can check a "
     "workbook's date system in Excel under File → Options → Advanced.",
     "所比较的文件对中有 {0} 对使用不同的日期系统（其中一个是用 1904 日期系统创建的）。\n"
     "\n"
     "Ruvex 按序列值（内部数值）比较日期。使用 1904 日期系统的工作簿保存同一日期时，其值小 "
     "1462，因此日期单元格会被报告为差异。\n"
     "\n"
     "如果在 Excel 中打开时显示的日期相同，则并非真正的差异。可以在 Excel "
     "的“文件”→“选项”→“高级”中查看工作簿的日期系统。"},
    {"Vm.DateSystemMismatchWarning3",
     "比較した 3 つのブックの日付システムが揃っていません（一部は 1904 年日付システムで作成されています）。\n"
     "\n"
     "Ruvex は日付をシリアル値（内部の数値）で比較します。1904 年日付システムのブックでは同じ日付が 1462 "
     "小さい値で保存されるため、日付のセルが変更として示されます。\n"
     "\n"
     "Excel で開いたときに表示される日付が同じであれば、実際の変更ではありません。ブックの日付システムは、Excel "
     "の［ファイル］→［オプション］→［詳細設定］で確認できます。",
     "The three compared workbooks do not all use the same date system (some were created with the 1904 date system).\n"
     "\n"
     "Ruvex compares dates as serial values (the internal numbers). A workbook using the 1904 date system stores the "
     "same date with a value 1462 lower, so the date cells are reported as changes.\n"
     "\n"
     "If the dates shown when you open the files in Excel are the same, this is not a real change. You can check a "
     "workbook's date system in Excel under File → Options → Advanced.",
     "所比较的三个工作簿使用的日期系统不一致（其中一些是用 1904 日期系统创建的）。\n"
     "\n"
     "Ruvex 按序列值（内部数值）比较日期。使用 1904 日期系统的工作簿保存同一日期时，其值小 "
     "1462，因此日期单元格会被报告为变更。\n"
     "\n"
     "如果在 Excel 中打开时显示的日期相同，则并非真正的变更。可以在 Excel "
     "的“文件”→“选项”→“高级”中查看工作簿的日期系统。"},
    {"Vm.DateSystemMismatchWarningFolder3",
     "比較したファイルの組のうち {0} 組で日付システムが揃っていません（一部は 1904 "
     "年日付システムで作成されています）。\n"
     "\n"
     "Ruvex は日付をシリアル値（内部の数値）で比較します。1904 年日付システムのブックでは同じ日付が 1462 "
     "小さい値で保存されるため、日付のセルが変更として示されます。\n"
     "\n"
     "Excel で開いたときに表示される日付が同じであれば、実際の変更ではありません。ブックの日付システムは、Excel "
     "の［ファイル］→［オプション］→［詳細設定］で確認できます。",
     "{0} of the compared file sets do not all use the same date system (some were created with the 1904 date "
     "system).\n"
     "\n"
     "Ruvex compares dates as serial values (the internal numbers). A workbook using the 1904 date system stores the "
     "same date with a value 1462 lower, so the date cells are reported as changes.\n"
     "\n"
     "If the dates shown when you open the files in Excel are the same, this is not a real change. You can check a "
     "workbook's date system in Excel under File → Options → Advanced.",
     "所比较的文件组中有 {0} 组使用的日期系统不一致（其中一些是用 1904 日期系统创建的）。\n"
     "\n"
     "Ruvex 按序列值（内部数值）比较日期。使用 1904 日期系统的工作簿保存同一日期时，其值小 "
     "1462，因此日期单元格会被报告为变更。\n"
     "\n"
     "如果在 Excel 中打开时显示的日期相同，则并非真正的变更。可以在 Excel "
     "的“文件”→“选项”→“高级”中查看工作簿的日期系统。"},
    {"Vm.SourceRereadLog", "比較対象がディスク上で変更されていたため、読み込み直しました。",
     "The comparison targets had been modified on disk, so they were reloaded.",
     "比较对象已在磁盘上被修改，因此已重新加载。"},
    {"Vm.SourceEditsLostWarning",
     "比較対象がディスク上で変更されました。構成が変わった箇所は対応付けを計算し直し、対応先がなくなった重みとピン留め"
     "は破棄しました。",
     "The comparison targets were modified on disk. Where their structure changed, the pairing was recomputed, and "
     "weights and pins without a counterpart were discarded.",
     "比较对象已在磁盘上被修改。结构发生变化之处已重新计算配对，失去对应对象的权重和固定已被丢弃。"},
    {"Vm.SheetKindMismatch", "グラフシートとワークシートは比較できません。同じ種類のシートを選んでください。",
     "A chart sheet cannot be compared with a worksheet. Choose sheets of the same kind.",
     "图表工作表不能与工作表比较。请选择同一类型的工作表。"},
    {"Vm.AdjustNotForChartSheet", "グラフシートには重みとピン留めを設定できません（セルがありません）。",
     "Weights and pins cannot be set for a chart sheet (it has no cells).",
     "不能为图表工作表设置权重和固定（它没有单元格）。"},
    {"Vm.SelectedSheetGoneWarning",
     "ファイルが変更された後、選択していたシート「{0}"
     "」が見つかりませんでした。シートの一覧を読み込み直しました。もう一度シートを選んでください。",
     "The selected sheet \"{0}\" was not found after the file was modified. The sheet list has been reloaded; please "
     "select a sheet again.",
     "文件被修改后，找不到所选的工作表“{0}”。已重新加载工作表列表，请重新选择工作表。"},
    {"Vm.ResetConfirm", "すべての設定を既定値に戻します。よろしいですか？",
     "Reset all settings to their defaults. Continue?", "将所有设置恢复为默认值。是否继续？"},
    {"Vm.NewVersionPrompt", "Ruvex が更新されました。リリースノート（新機能）を開きますか？",
     "Ruvex has been updated. Open the release notes (what's new)?", "Ruvex 已更新。是否打开发行说明（新功能）？"},
    {"Vm.DeleteWorkFoldersConfirm",
     "作業フォルダー内のすべての比較結果（色付けしたブック、比較結果、比較の記録）を削除します。AI連携（MCP）や CLI "
     "で作成したものも含まれます。よろしいですか？",
     "This will delete all comparison results (highlighted workbooks, comparison reports, comparison records) in the "
     "work folder, including those produced via AI integration (MCP) or the CLI. Continue?",
     "将删除工作文件夹中的所有比较结果（高亮工作簿、比较结果、比较记录），包括通过 AI 集成（MCP）或 CLI "
     "生成的结果。是否继续？"},
};
}  // namespace

// Callers must supply the arguments a row names, and these differ between close variants:
// Vm.DateSystemMismatchWarning takes none, while its Folder form takes the number of file pairs.
// In the fuzzy-matching warnings that point to folders or workbooks below, {0} follows the
// sentence directly, so the inserted list has to bring its own leading line break; the Flat forms
// have no list. The date warnings rest on a fixed offset: 1 January 2024 is serial 45292 in the
// 1900 system and 45292 - 1462 = 43830 in the 1904 system, so equal dates compare as unequal
// numbers.
std::span<const StringEntry> Strings::MessagesEntries() { return kMessagesEntries; }

}  // namespace Ruvex::Localization
