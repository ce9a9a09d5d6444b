// Texts whose wording is fixed outside this library (dialogs, logs, command-line output, reader
// errors, report and legend labels): the table must carry them word for word.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Ruvex.Localization/Loc.h"

using Ruvex::Localization::Loc;

namespace {

// Names the language of a table row. An enumerator instead of a code string lets the compiler
// catch a misspelling: GetFor turns a code it doesn't know, such as "jp", into "ja", so a mistyped
// string would quietly compare the row with the Japanese text. The numeric values and their order
// are not used; Code turns each enumerator into the string that GetFor takes.
enum class Lang { Ja, En, Zh };
// Says where a fixed fragment must sit in the table's text. Prefix ties it to the very start, so a
// word inserted before it fails the row. Contains accepts it at any position, so text may change
// on both sides. Prefix is the stricter of the two: a text that satisfies it would also satisfy
// Contains. The test that uses this checks for Prefix and treats anything else as Contains, so a
// third kind would need its own branch there.
enum class Match { Prefix, Contains };

// One key in one language with its complete expected text. Languages are pinned separately, so a
// key can have one, two or three rows: "Window.Main" has all three, "Runner.SheetNotFound" has
// Japanese and English, "Common.Ok" just English. A language without a row is not checked by this
// table, so its wording can change without a failure here. The type stays a plain aggregate so
// that rows can be written as braced lists and the array can be constexpr.
struct QuotedText {
  // Passed to GetFor as written. A key the table doesn't have comes back unchanged, so a
  // misspelled or removed key shows up as a mismatch whose actual value is the key itself. That
  // works as long as the expected text differs from the key. The view points to a string literal,
  // which lives as long as the program, so the row owns nothing and needs no cleanup.
  std::string_view key;
  // Selects the language for this row alone. The lookup takes it as an argument and doesn't
  // consult the process language, so rows of different languages can stand next to each other and
  // their order has no effect on the result.
  Lang lang;
  // The raw pattern as stored, before any formatting. Placeholders stay as {0}, and a brace that
  // formatting is meant to print is doubled, so "{{differs?}}" here becomes "{differs?}" after
  // Loc::Format. The comparison is exact, byte for byte: the single character "…" is not equal to
  // three periods, and "～" is not equal to "〜". Spaces at the end count too, as in "... " of
  // "Legend.Leader".
  std::string_view text;
};

// A row for a text of which just one fragment is pinned. The fields mirror QuotedText, but text
// holds the fragment instead of the whole, and match says where to look for it. Words outside the
// fragment may be edited without a failure. A text whose whole wording is fixed belongs in
// QuotedText instead, since a row of this type doesn't notice additions, removals or changed
// punctuation elsewhere in the text.
struct PartlyQuotedText {
  // Looked up in the same way as a fully quoted key. If the key is missing, GetFor hands it back,
  // and the fragment is then searched for in the key name: "Window.Consent" does not contain
  // "Getting started", so the row still fails. A fragment that also occurs in its own key would
  // hide a missing entry, so choose one that doesn't.
  std::string_view key;
  // The fragment is expected in this language alone; translations of the same key would need rows
  // of their own, each with its own fragment.
  Lang lang;
  // The fragment, matched with case and spacing as they stand, against the unformatted pattern, so
  // a placeholder inside it would have to be written as {0}. It must not be empty: an empty string
  // is a prefix of, and is found in, any text, so such a row would pass whatever the table holds.
  std::string_view text;
  // Give this in each row. In a braced list that leaves it out, the member is zero-initialized,
  // which means Prefix, the first enumerator. A fragment from the middle of a text would then fail
  // even though the text contains it.
  Match match;
};

// Adjacent literals are joined with nothing between them, so a space at a line break must be kept
// inside one of them, as in "(no " followed by "crossing)"; line breaks in the text are explicit
// \n. Placeholder numbers name arguments, not positions: "Vm.UncachedFormulasWarning" starts with
// {1}, while the formula count remains argument 0. Renumbering a text changes what callers must
// pass. Texts with single braces around words, such as "{unchanged}" and "{no diff}", are not
// valid patterns: they suit a plain lookup, and formatting them would throw.
constexpr QuotedText kQuoted[] = {
    {"Window.Main", Lang::Ja, "Ruvex"},
    {"Window.Main", Lang::En, "Ruvex"},
    {"Window.Main", Lang::Zh, "Ruvex"},
    {"Window.Settings", Lang::En, "Advanced settings"},
    {"Window.UpdateNotice", Lang::En, "Check for updates"},
    {"Window.Password", Lang::En, "Enter password"},
    {"Window.Confirm", Lang::En, "Confirm"},
    {"Window.Error", Lang::En, "Error"},
    {"Window.Warning", Lang::En, "Warning"},
    {"Window.TreeEdit", Lang::En, "Edit pairing"},
    {"App.UnexpectedError", Lang::En,
     "An unexpected error occurred.\n"
     "{0}\n"
     "\n"
     "You can keep working, but restart the app if it behaves strangely."},
    {"Common.Ok", Lang::En, "OK"},
    {"Common.Cancel", Lang::En, "Cancel"},
    {"Common.Close", Lang::En, "Close"},
    {"Main.Mode.Book", Lang::En, "Workbooks"},
    {"Main.Mode.Sheet", Lang::En, "Worksheets"},
    {"Main.Mode.Folder", Lang::En, "Folders"},
    {"Main.Mode.Tree", Lang::En, "Trees"},
    {"Main.Browse.Tip", Lang::En, "Browse"},
    {"Main.SheetName", Lang::En, "Sheet"},
    {"Main.EditPairing.Tip", Lang::En, "Edit pairing…"},
    {"Main.ThreeWayHelp.Name", Lang::En, "Open the 3-way guide"},
    {"Main.Execute", Lang::En, "Run"},
    {"Main.Result.Watermark", Lang::En, "Progress will appear here."},
    {"Main.Grip.Tip", Lang::En, "Drag to resize the progress area"},
    {"Main.SettingsToggle.Tip", Lang::En, "Show/hide the settings area"},
    {"Main.Watermark.Folder", Lang::En, "Select or type a folder, or drag & drop it here…"},
    {"Main.Watermark.File", Lang::En, "Select or type an Excel file, or drag & drop it here…"},
    {"Main.Watermark.FolderO", Lang::En, "Select or type the original folder, or drag & drop it here…"},
    {"Main.Watermark.FileO", Lang::En, "Select or type the original Excel file, or drag & drop it here…"},
    {"Main.PathError.FileNotFound", Lang::En, "File not found."},
    {"Main.PathError.NotExcel", Lang::En, "Not an Excel file (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt)."},
    {"Main.PathError.FolderNotFound", Lang::En, "Folder not found."},
    {"Main.PathError.Relative", Lang::En, "Relative paths cannot be used. Specify the full path."},
    {"Settings.Section.Compare", Lang::En, "Comparison"},
    {"Settings.ConsiderRowGaps", Lang::En, "Inserted/deleted rows"},
    {"Settings.ConsiderColGaps", Lang::En, "Inserted/deleted columns"},
    {"Settings.DetectMoves", Lang::En, "Also detect moves"},
    {"Settings.Fuzzy", Lang::En, "Fuzzy name matching"},
    {"Settings.Fuzzy.Tip", Lang::En, "Toggling recomputes the pairing (manual pairing edits are reset)."},
    {"Settings.CompareValue", Lang::En, "Values"},
    {"Settings.CompareFormula", Lang::En, "Formulas"},
    {"Settings.CompareExtras", Lang::En, "Compare macros, etc."},
    {"Settings.Section.Run", Lang::En, "Execution"},
    {"Settings.Accuracy.Speed", Lang::En, "Fast"},
    {"Settings.Accuracy.Accuracy", Lang::En, "Precise"},
    {"Settings.Section.Report", Lang::En, "Output"},
    {"Settings.OpenPainted", Lang::En, "Open highlighted Excel files"},
    {"Settings.ArrangeSideBySide", Lang::En, "Arrange highlighted workbooks side by side"},
    {"Settings.ShowLegend", Lang::En, "Show a legend in highlighted workbooks"},
    {"Settings.TidyPaintedBooks", Lang::En, "Tidy highlighted workbooks"},
    {"Settings.OpenReport", Lang::En, "Open the comparison report"},
    {"Settings.WorkFolder", Lang::En, "Work folder"},
    {"Settings.WorkFolder.Open", Lang::En, "Open"},
    {"Settings.WorkFolder.Change", Lang::En, "Change…"},
    {"Settings.WorkFolder.Delete", Lang::En, "Delete…"},
    {"Settings.Details", Lang::En, "Advanced…"},
    {"Settings.AiLink", Lang::En, "AI integration…"},
    {"SettingsDlg.Language", Lang::En, "Language:"},
    {"SettingsDlg.Language.RestartHint", Lang::En, "(applied after restart)"},
    {"SettingsDlg.CheckUpdates", Lang::En, "Check for updates at startup"},
    {"SettingsDlg.CheckNow", Lang::En, "Check now"},
    {"SettingsDlg.SendError", Lang::En, "Send error reports"},
    {"SettingsDlg.SendError.Details", Lang::En, "Learn more"},
    {"SettingsDlg.OpenFile", Lang::En, "Open settings file"},
    {"SettingsDlg.Reset", Lang::En, "Reset settings…"},
    {"Update.Available", Lang::En,
     "A new version {0} is available.\n"
     "(current version: {1})\n"
     "\n"
     "See what's new?"},
    {"Update.UpToDate", Lang::En, "You are on the latest version {0}."},
    {"Password.Label", Lang::En, "Password:"},
    {"Password.Message", Lang::En, "{0} is password-protected."},
    {"Password.Wrong", Lang::En, "Incorrect password."},
    {"Pairing.Title.File", Lang::En, "Edit file pairing"},
    {"Pairing.Title.Sheet", Lang::En, "Edit sheet pairing"},
    {"Pairing.Unpair.Tip", Lang::En, "Unpair"},
    {"Pairing.NeedPassword", Lang::En, "Password required (click to enter)"},
    {"Pairing.PasswordReady", Lang::En, "Password set"},
    {"Pairing.ChartSheet", Lang::En, "Chart sheet"},
    {"Pairing.KindMismatch", Lang::En, "A chart sheet cannot be paired with a worksheet."},
    {"Pairing.SheetEditFailed", Lang::En, "Cannot edit sheet pairing: {0}"},
    {"Window.SheetAdjust", Lang::En, "Weights & pins"},
    {"Adjust.Weight.Normal", Lang::En, "Normal"},
    {"Adjust.Weight.Emphasized", Lang::En, "High"},
    {"Adjust.Weight.Deemphasized", Lang::En, "Low"},
    {"Adjust.Reset", Lang::En, "Reset all"},
    {"Adjust.Menu.LonerOn", Lang::En, "Never match this"},
    {"Adjust.Menu.LonerOff", Lang::En, "Allow matching again"},
    {"Adjust.Menu.Unpin", Lang::En, "Unpin"},
    {"Adjust.OpenFailed", Lang::En, "Cannot open weights & pins: {0}"},
    {"Pin.Axis.Row", Lang::Ja, "行"},
    {"Pin.Axis.Row", Lang::En, "row"},
    {"Pin.Axis.Row", Lang::Zh, "行"},
    {"Pin.Axis.Column", Lang::Ja, "列"},
    {"Pin.Axis.Column", Lang::En, "column"},
    {"Pin.Axis.Column", Lang::Zh, "列"},
    {"Pin.Label.Row", Lang::Ja, "行{0}"},
    {"Pin.Label.Row", Lang::En, "row {0}"},
    {"Pin.Label.Row", Lang::Zh, "第{0}行"},
    {"Pin.Label.Column", Lang::Ja, "{0}列"},
    {"Pin.Label.Column", Lang::En, "column {0}"},
    {"Pin.Label.Column", Lang::Zh, "{0}列"},
    {"Pin.OutOfRange", Lang::Ja, "{0}のピン留め {1}(A) ↔ {2}(B) が使用範囲外です（A は {3}〜{4}、B は {5}〜{6}）。"},
    {"Pin.OutOfRange", Lang::En,
     "The {0} pin {1}(A) ↔ {2}(B) is outside the used range (A: {3} to {4}, B: {5} to {6})."},
    {"Pin.OutOfRange", Lang::Zh, "{0}固定 {1}(A) ↔ {2}(B) 超出使用范围（A 为 {3}～{4}，B 为 {5}～{6}）。"},
    {"Pin.AntiOutOfRange", Lang::Ja,
     "「どこにも対応させない」に指定した {1} 側の {2} が使用範囲外です（{1} は {3}〜{4}）。"},
    {"Pin.AntiOutOfRange", Lang::En,
     "On side {1}, {2} is set to \"Never match this\" but is outside the used range ({1}: {3} to {4})."},
    {"Pin.AntiOutOfRange", Lang::Zh, "{1} 侧指定为“不与任何行列对应”的{2}超出使用范围（{1} 为 {3}～{4}）。"},
    {"Pin.Crossing", Lang::Ja,
     "{0}のピン留めが交差しています：({1}(A) ↔ {2}(B)) と ({3}(A) ↔ {4}(B))。ピン留めは A・B "
     "とも同じ順序で（交差しないように）指定してください。{0}"
     "の入れ替わりは移動の検出に任せるか、指定を見直してください。"},
    {"Pin.Crossing", Lang::En,
     "The {0} pins cross: ({1}(A) ↔ {2}(B)) and ({3}(A) ↔ {4}(B)). Pins must be in the same order on both A and B (no "
     "crossing). Leave swapped {0}s to move detection, or review the pins."},
    {"Pin.Crossing", Lang::Zh,
     "{0}固定交叉：({1}(A) ↔ {2}(B)) 与 ({3}(A) ↔ {4}(B))。固定须在 A/B "
     "两侧按相同顺序（不交叉）指定。{0}的互换请交给移动检测，或重新检查指定。"},
    {"Pin.Conflict", Lang::Ja,
     "{0}のピン留め {1}(A) ↔ {2}(B) "
     "が「どこにも対応させない」の指定と矛盾しています。同じ{0}"
     "をピン留めと「どこにも対応させない」の両方に指定することはできません。"},
    {"Pin.Conflict", Lang::En,
     "The {0} pin {1}(A) ↔ {2}(B) conflicts with \"Never match this\". The same {0} cannot be both pinned and set to "
     "\"Never match this\"."},
    {"Pin.Conflict", Lang::Zh,
     "{0}固定 {1}(A) ↔ {2}(B) 与“不与任何行列对应”的指定矛盾。同一{0}不能同时指定为固定和“不与任何行列对应”。"},
    {"Pin.GapDisabled", Lang::En,
     "Pins and \"Never match this\" cannot be used for {0}s because inserted or deleted {0}s are not considered."},
    {"Tree.Kind.Folder", Lang::En, "Folder"},
    {"Tree.Kind.File", Lang::En, "File"},
    {"Tree.DrillInFailed", Lang::En, "Cannot edit inside: {0}"},
    {"Picker.ExcelTitle", Lang::En, "Select an Excel file"},
    {"Picker.ExcelType", Lang::En, "Excel workbook"},
    {"Picker.FolderTitle", Lang::En, "Select a folder"},
    {"Picker.WorkFolderTitle", Lang::En, "Select where to create the work folder"},
    {"Vm.PasswordUnconfirmed", Lang::En, "The password could not be verified, so this file was not loaded."},
    {"Vm.ReadError", Lang::En, "Read error: {0}"},
    {"Vm.PickError", Lang::En, "The selected folder or file could not be recognized: {0}"},
    {"Vm.CompareError", Lang::En, "Comparison error: {0}"},
    {"Vm.OpenFailed", Lang::En,
     "The comparison finished, but the result files could not be opened: {0}\n"
     "The result files are in the work folder."},
    {"Vm.OpenTargetFailed", Lang::En, "Could not open: {0}"},
    {"Vm.DecryptedWarning", Lang::En,
     "Note: The result Excel files are saved in the work folder with the password removed. Delete them from the work "
     "folder afterward if needed."},
    {"Vm.UncachedFormulasWarning", Lang::En,
     "{1} of the compared workbooks contained {0} formula cell(s) in total whose calculation results were not saved. "
     "Ruvex compares the calculated results of formulas as values, so where they may differ, they are marked with "
     "\"?\", as in \"{{differs?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\"."},
    {"Vm.UncachedFormulasWarning3", Lang::En,
     "{1} of the compared workbooks contained {0} formula cell(s) in total whose calculation results were not saved. "
     "Ruvex compares the calculated results of formulas as values, so where they may have changed, they are marked "
     "with \"?\", as in \"{{A changed?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\"."},
    {"Vm.UncachedFormulasWarningFolder3", Lang::En,
     "{1} of the compared files contained {0} formula cell(s) in total whose calculation results were not saved. Ruvex "
     "compares the calculated results of formulas as values, so where they may have changed, they are marked with "
     "\"?\", as in \"{{A changed?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\"."},
    {"Vm.UncachedFormulasWarningFolder", Lang::En,
     "{1} of the compared files contained {0} formula cell(s) in total whose calculation results were not saved. Ruvex "
     "compares the calculated results of formulas as values, so where they may differ, they are marked with \"?\", as "
     "in \"{{differs?}}\".\n"
     "\n"
     "When you open the highlighted result files, Excel recalculates them on the spot and shows values, but those "
     "values were not used in the comparison. The cells with no saved result are marked with a fine black dot "
     "pattern.\n"
     "\n"
     "To compare the formulas themselves, use \"Formulas\" under \"Comparison\"."},
    {"Vm.FuzzyMatchingFallbackWarning", Lang::En,
     "Fuzzy name matching ran out of memory, so in the folders below only files and subfolders with identical names "
     "were paired (fuzzy matching was abandoned).{0}\n"
     "\n"
     "If needed, specify the pairing in the adjustment step before comparing."},
    {"Vm.FuzzyMatchingFallbackSheetsWarning", Lang::En,
     "Fuzzy name matching ran out of memory, so in the workbooks below only sheets with identical names were paired "
     "(fuzzy matching was abandoned).{0}\n"
     "\n"
     "If needed, specify the pairing in the adjustment step before comparing."},
    {"Vm.FuzzyMatchingFallbackMore", Lang::En, "and {0} more"},
    {"Vm.FuzzyMatchingFallbackInDialog", Lang::En,
     "Fuzzy name matching ran out of memory, so only files and subfolders with identical names were paired (fuzzy "
     "matching was abandoned)."},
    {"Vm.DateSystemMismatchWarningFolder", Lang::En,
     "{0} of the compared file pairs use different date systems (one of them was created with the 1904 date system).\n"
     "\n"
     "Ruvex compares dates as serial values (the internal numbers). A workbook using the 1904 date system stores the "
     "same date with a value 1462 lower, so the date cells are reported as differences.\n"
     "\n"
     "If the dates shown when you open the files in Excel are the same, this is not a real difference. You can check a "
     "workbook's date system in Excel under File → Options → Advanced."},
    {"Vm.DateSystemMismatchWarningFolder3", Lang::En,
     "{0} of the compared file sets do not all use the same date system (some were created with the 1904 date "
     "system).\n"
     "\n"
     "Ruvex compares dates as serial values (the internal numbers). A workbook using the 1904 date system stores the "
     "same date with a value 1462 lower, so the date cells are reported as changes.\n"
     "\n"
     "If the dates shown when you open the files in Excel are the same, this is not a real change. You can check a "
     "workbook's date system in Excel under File → Options → Advanced."},
    {"Vm.SourceRereadLog", Lang::En, "The comparison targets had been modified on disk, so they were reloaded."},
    {"Vm.SheetKindMismatch", Lang::En,
     "A chart sheet cannot be compared with a worksheet. Choose sheets of the same kind."},
    {"Vm.AdjustNotForChartSheet", Lang::En, "Weights and pins cannot be set for a chart sheet (it has no cells)."},
    {"Vm.SelectedSheetGoneWarning", Lang::En,
     "The selected sheet \"{0}\" was not found after the file was modified. The sheet list has been reloaded; please "
     "select a sheet again."},
    {"Vm.ResetConfirm", Lang::En, "Reset all settings to their defaults. Continue?"},
    {"Vm.NewVersionPrompt", Lang::En, "Ruvex has been updated. Open the release notes (what's new)?"},
    {"Vm.DeleteWorkFoldersConfirm", Lang::En,
     "This will delete all comparison results (highlighted workbooks, comparison reports, comparison records) in the "
     "work folder, including those produced via AI integration (MCP) or the CLI. Continue?"},
    {"Log.SheetStart", Lang::En, "Starting sheet comparison."},
    {"Log.BookStart", Lang::En, "Starting book comparison."},
    {"Log.FolderStart", Lang::En, "Starting folder comparison."},
    {"Log.TreeStart", Lang::En, "Starting folder tree comparison."},
    {"Log.Reading", Lang::En, "Reading files…"},
    {"Log.ComparingSheets", Lang::En, "Comparing worksheets…"},
    {"Log.LowMemoryFallback", Lang::En,
     "Too many rows/columns; continuing the comparison in low-memory mode (this may take a long time)."},
    {"Log.ComparingNames", Lang::En, "Comparing defined names…"},
    {"Log.ComparingMacros", Lang::En, "Comparing macros…"},
    {"Log.ComparingQueries", Lang::En, "Comparing Power Query…"},
    {"Log.UnreadableCharts", Lang::En,
     "Note: Charts could not be read on the following sheets, so charts on those sheets were not compared. The results "
     "are marked with \"?\"."},
    {"Log.UnreadableFolders", Lang::En,
     "Note: The contents of the following folders could not be read, so the workbooks on that side were not compared."},
    {"Log.UnreadableStyles", Lang::En,
     "Note: The formatting (styles.xml) of the following workbooks could not be read, so strikethrough in those "
     "workbooks was not compared. The results are marked with \"?\"."},
    {"Log.UnreadableObjects", Lang::En,
     "Note: Objects (shapes, pictures, etc.) could not be read on the following sheets, so objects on those sheets "
     "were not compared. The results are marked with \"?\"."},
    {"Log.UnreadableNameBooks", Lang::En,
     "Note: Defined names could not be read in the following workbooks, so defined names in those workbooks were not "
     "compared. The results are marked with \"?\"."},
    {"Log.UnreadableNames", Lang::En,
     "Note: The following defined names could not be read correctly and were not compared. The results are marked with "
     "\"?\"."},
    {"Log.UnreadableMacroBooks", Lang::En,
     "Note: Macros could not be read in the following workbooks, so macros in those workbooks were not compared. The "
     "results are marked with \"?\"."},
    {"Log.UnreadableQueryBooks", Lang::En,
     "Note: Power Query could not be read in the following workbooks, so Power Query in those workbooks was not "
     "compared. The results are marked with \"?\"."},
    {"Log.UncomparedCharts", Lang::En,
     "Note: Charts on the following sheets were not compared because an error occurred while comparing them. The "
     "results are marked with \"?\"."},
    {"Log.UnpaintedItems", Lang::En,
     "Note: The following charts, shapes and other items could not be highlighted and keep their original appearance "
     "in the highlighted workbooks. Check the comparison report for any differences in them."},
    {"Log.UnpaintedItems3", Lang::En,
     "Note: The following charts, shapes and other items could not be highlighted and keep their original appearance "
     "in the highlighted workbooks. Check the comparison report for any changes in them."},
    {"Log.UnpaintedItem.Chart", Lang::En, "Chart"},
    {"Log.UnpaintedItem.Shapes", Lang::En, "Shapes"},
    {"Log.UnpaintedItem.Comments", Lang::En, "Comments"},
    {"Log.UnpaintedItem.ConditionalFormats", Lang::En, "Conditional formatting"},
    {"Log.UnpaintedItem.Legend", Lang::En, "Legend"},
    {"Log.UnpaintedItem.SheetViews", Lang::En, "Sheet display (hidden sheets, the sheet shown first)"},
    {"Log.UnpaintedBooks", Lang::En,
     "Note: Highlighted workbooks could not be created for the following workbooks. Check the comparison report for "
     "the differences."},
    {"Log.UnpaintedBooks3", Lang::En,
     "Note: Highlighted workbooks could not be created for the following workbooks. Check the comparison report for "
     "the changes."},
    {"Log.NameReason.ScopeNotFound", Lang::En, "the sheet it belongs to was not found"},
    {"Log.NameReason.RefersUnreadable", Lang::En, "the reference could not be converted to text (.xls)"},
    {"Log.DateSystem.1900", Lang::En, "1900 date system"},
    {"Log.DateSystem.1904", Lang::En, "1904 date system"},
    {"Log.StrictNotPainted", Lang::En, "coloring workbooks in Strict Open XML format is not supported"},
    {"Log.Biff5NotPainted", Lang::En, "coloring workbooks in Excel 5.0/95 format is not supported"},
    {"Log.TooManyStylesNotPainted", Lang::En,
     "the workbook has reached the maximum number of cell formats, so the highlighted workbook cannot be created"},
    {"Log.StylesReduced", Lang::En,
     "Note: The following workbooks have too many cell formats, so some highlighted cells were reset to the default "
     "number format, font and borders."},
    {"Log.PaintFailed", Lang::En, "the highlighted workbook could not be created"},
    {"Log.ComparingFiles", Lang::En, "Comparing files…"},
    {"Log.Painting", Lang::En, "Highlighting differences and saving…"},
    {"Log.PaintedFolders", Lang::En, "Saved the files with differences highlighted…"},
    {"Log.Reporting", Lang::En, "Writing the comparison report…"},
    {"Log.Done", Lang::En, "Done."},
    {"Log.DoneWithId", Lang::En, "Done. Comparison ID: {0}"},
    {"Output.ReportBaseName", Lang::Ja, "比較結果"},
    {"Output.ReportBaseName", Lang::En, "report"},
    {"Output.ReportBaseName", Lang::Zh, "比较结果"},
    {"Log.FuzzyMatchingFallback", Lang::En,
     "Note: Fuzzy name matching ran out of memory, so in the folders below only files and subfolders with identical "
     "names were paired (fuzzy matching was abandoned)."},
    {"Log.FuzzyMatchingFallbackFlat", Lang::En,
     "Note: Fuzzy name matching ran out of memory, so only files with identical names were paired (fuzzy matching was "
     "abandoned)."},
    {"Log.FuzzyMatchingFallbackSheets", Lang::En,
     "Note: Fuzzy name matching ran out of memory, so in the workbooks below only sheets with identical names were "
     "paired (fuzzy matching was abandoned)."},
    {"Log.FuzzyMatchingFallbackSheetsFlat", Lang::En,
     "Note: Fuzzy name matching ran out of memory, so only sheets with identical names were paired (fuzzy matching was "
     "abandoned)."},
    {"Log.UncachedFormulas", Lang::En,
     "Note: {1} file(s) had {0} formula cell(s) in total with no saved calculation result. Where they may differ, they "
     "are marked with \"?\", as in \"{{differs?}}\". Opening the result files in Excel shows recalculated values, but "
     "those were not used in the comparison. The cells with no saved result are marked with a fine black dot pattern."},
    {"Log.UncachedFormulas3", Lang::En,
     "Note: {1} file(s) had {0} formula cell(s) in total with no saved calculation result. Where they may have "
     "changed, they are marked with \"?\", as in \"{{A changed?}}\". Opening the result files in Excel shows "
     "recalculated values, but those were not used in the comparison. The cells with no saved result are marked with a "
     "fine black dot pattern."},
    {"Log.DateSystemMismatch", Lang::En,
     "Note: The following workbooks use different date systems. The same date is stored with a serial value 1462 "
     "apart, so date cells are reported as differences. If the dates shown in Excel are the same, this is not a real "
     "difference."},
    {"Log.DateSystemMismatch3", Lang::En,
     "Note: The following workbooks use different date systems. The same date is stored with a serial value 1462 "
     "apart, so date cells are reported as changes. If the dates shown in Excel are the same, this is not a real "
     "change."},
    {"ObjKind.Shape", Lang::Ja, "図形"},
    {"ObjKind.Shape", Lang::En, "Shape"},
    {"ObjKind.Shape", Lang::Zh, "形状"},
    {"ObjKind.Connector", Lang::Ja, "コネクタ"},
    {"ObjKind.Connector", Lang::En, "Connector"},
    {"ObjKind.Connector", Lang::Zh, "连接符"},
    {"ObjKind.Picture", Lang::Ja, "画像"},
    {"ObjKind.Picture", Lang::En, "Picture"},
    {"ObjKind.Picture", Lang::Zh, "图片"},
    {"ObjKind.SmartArt", Lang::Ja, "SmartArt"},
    {"ObjKind.SmartArt", Lang::En, "SmartArt"},
    {"ObjKind.SmartArt", Lang::Zh, "SmartArt"},
    {"Diff.NoResult", Lang::En, "(no saved result)"},
    {"Diff.Unreadable", Lang::En, "(unreadable)"},
    {"ChartItem.Title", Lang::Ja, "タイトル"},
    {"ChartItem.Title", Lang::En, "Title"},
    {"ChartItem.Title", Lang::Zh, "标题"},
    {"ChartItem.AxisTitles", Lang::Ja, "軸タイトル"},
    {"ChartItem.AxisTitles", Lang::En, "Axis titles"},
    {"ChartItem.AxisTitles", Lang::Zh, "坐标轴标题"},
    {"ChartItem.Values", Lang::Ja, "値"},
    {"ChartItem.Values", Lang::En, "values"},
    {"ChartItem.Values", Lang::Zh, "值"},
    {"ChartItem.Categories", Lang::Ja, "項目"},
    {"ChartItem.Categories", Lang::En, "categories"},
    {"ChartItem.Categories", Lang::Zh, "类别"},
    {"Runner.SheetNotFound", Lang::Ja, "シート「{0}」が見つかりません（{1}）。"},
    {"Runner.SheetNotFound", Lang::En, "Worksheet \"{0}\" was not found ({1})."},
    {"SelfCompare.SameSheet", Lang::En, "Cannot compare a worksheet with itself in the same workbook."},
    {"SelfCompare.SameBook", Lang::En, "Cannot compare a workbook with itself."},
    {"SelfCompare.SameFolder", Lang::En, "Cannot compare a folder with itself."},
    {"Cli.Result.ComparisonId", Lang::En, "Comparison ID: {0}"},
    {"Cli.Result.Output", Lang::En, "Highlighted workbooks:"},
    {"Cli.Result.OutputFolders", Lang::En, "Highlighted folders:"},
    {"Cli.Result.Report", Lang::En, "Comparison report:"},
    {"Cli.Error.TargetNotFound", Lang::En, "The specified file or folder was not found: {0}"},
    {"Cli.Error.MixedTargets", Lang::En,
     "A and B must both be Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) or both be folders."},
    {"Cli.Error.NotExcelFile", Lang::En,
     "Only Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) can be compared: {0}"},
    {"Cli.Error.EncryptedUnsupported", Lang::En,
     "The CLI cannot compare password-protected workbooks (use the GUI): {0}"},
    {"Cli.Error.Generic", Lang::En, "Error: {0}"},
    {"Cli.Error.OptionNeedsOutput", Lang::En, "Option {0} requires an output folder."},
    {"Cli.Error.OptionNeedsValue", Lang::En, "Option {0} requires a value."},
    {"Cli.Error.UnknownOption", Lang::En, "Unknown option: {0}"},
    {"Cli.Error.BadAccuracy", Lang::En, "--accuracy must be one of speed / precise: {0}"},
    {"Cli.Error.BadLang", Lang::En, "--lang must be one of ja / en / zh: {0}"},
    {"Cli.Error.RecursiveNeedsFolders", Lang::En, "-r can only be used when comparing folders."},
    {"Cli.Error.OptionConflict", Lang::En, "{0} and {1} cannot be used together."},
    {"Cli.Error.NeedTwoTargets", Lang::En,
     "Specify two targets to compare (three for a 3-way comparison), all files or all folders."},
    {"Cli.Error.BaseWithThreeTargets", Lang::En,
     "--base cannot be combined with three targets (specify O in one way only)."},
    {"Cli.Error.BaseNeedsTwoTargets", Lang::En, "With --base, specify two targets to compare (A and B)."},
    {"Cli.Error.OutputFolderUnavailable", Lang::En, "Cannot create the output folder: {0}"},
    {"Cli.Error.ThreeWayMixedTargets", Lang::En,
     "O, A and B must all be Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) or all be folders."},
    {"Cli.Error.UsageHint", Lang::En,
     "The command syntax and the default exit code changed in v2.0.0. Run ruvex --help for usage."},
    // Git hands $LOCAL, $REMOTE and $MERGED to difftool's shell without
    // exporting them, so the refusal shows the form that passes them on.
    {"Cli.Git.BadArgs", Lang::En,
     "Invalid arguments for ruvex git. Call it as a Git external diff driver (command = ruvex git) or from difftool "
     "(cmd = ruvex git \"$LOCAL\" \"$REMOTE\" \"$MERGED\")."},
    {"Cli.Error.OptionNotAllowedFor", Lang::En, "{0} cannot be used with ruvex {1}."},
    {"Cli.Open.BadArgs", Lang::En, "ruvex open takes at most one argument (a comparison ID or a folder)."},
    {"Cli.Open.NoResults", Lang::En, "No comparison result to open."},
    {"Cli.Open.NotFound", Lang::En, "The specified comparison result was not found: {0}"},
    {"Cli.Open.OutputsMissing", Lang::En,
     "The highlighted workbooks and comparison report of comparison ID {0} were not found (they may have been deleted "
     "or moved): {1}"},
    {"Cli.Open.Opening", Lang::En, "Opening: {0}"},
    {"Text.Result.NoDiff", Lang::En, "{no diff}"},
    {"Text.None", Lang::Ja, "(なし)"},
    {"Text.None", Lang::En, "(none)"},
    {"Text.None", Lang::Zh, "(无)"},
    {"Line.Folder", Lang::En, "Folder"},
    {"Line.Book", Lang::En, "Book"},
    {"Line.Sheet", Lang::En, "Sheet"},
    {"Line.Row", Lang::En, "Row"},
    {"Line.Column", Lang::En, "Column"},
    {"Line.Cell", Lang::En, "Cell"},
    {"Line.Comment", Lang::En, "Cell comment"},
    {"Line.Object", Lang::En, "Object text"},
    {"Line.Chart", Lang::En, "Chart"},
    {"Line.ChartItem", Lang::En, "Chart element"},
    {"Line.Name", Lang::En, "Defined name"},
    {"Line.Macro", Lang::En, "Macro"},
    {"Line.Query", Lang::En, "Power Query"},
    {"Line.Code", Lang::En, "Code line"},
    {"Line.Styles", Lang::En, "Formatting"},
    {"Line.BookResult", Lang::En, "Book comparison result"},
    {"Line.FolderResult", Lang::En, "Folder comparison result"},
    {"Line.TreeResult", Lang::En, "Folder tree comparison result"},
    {"Text.No.Sheet", Lang::En, "(no sheet)"},
    {"Text.No.Book", Lang::En, "(no book)"},
    {"Text.No.Folder", Lang::En, "(no folder)"},
    {"Text.No.Row", Lang::En, "(no row)"},
    {"Text.No.Line", Lang::En, "(no line)"},
    {"Text.No.Column", Lang::En, "(no column)"},
    {"Text.No.Chart", Lang::En, "(no chart)"},
    {"Text.No.Module", Lang::En, "(no module)"},
    {"Text.No.Query", Lang::En, "(no query)"},
    {"Text.No.BookUnreadable", Lang::En, "(book unreadable)"},
    {"Text.No.FolderUnreadable", Lang::En, "(folder unreadable)"},
    {"Text.Unreadable", Lang::En, "(unreadable)"},
    {"Text.Uncompared", Lang::En, "Could not compare: {0}"},
    {"Text.Empty", Lang::En, "(empty)"},
    {"Text.Item.Chart", Lang::Ja, "グラフ"},
    {"Text.Item.Chart", Lang::En, "Chart"},
    {"Text.Item.Chart", Lang::Zh, "图表"},
    {"Text.Item.Series", Lang::Ja, "系列{0}"},
    {"Text.Item.Series", Lang::En, "Series {0}"},
    {"Text.Item.Series", Lang::Zh, "系列{0}"},
    {"Text.Item.SeriesName", Lang::Ja, "名前"},
    {"Text.Item.SeriesName", Lang::En, "name"},
    {"Text.Item.SeriesName", Lang::Zh, "名称"},
    {"Text.Item.DataLabel", Lang::Ja, "データラベル 系列{0} {1}番目"},
    {"Text.Item.DataLabel", Lang::En, "Data label: series {0}, point {1}"},
    {"Text.Item.DataLabel", Lang::Zh, "数据标签 系列{0} 第{1}个"},
    {"Text.Item.LabelRange", Lang::Ja, "ラベルの範囲 系列{0}"},
    {"Text.Item.LabelRange", Lang::En, "Label range: series {0}"},
    {"Text.Item.LabelRange", Lang::Zh, "标签范围: 系列{0}"},
    {"Mark2.Same", Lang::Ja, "差分なし"},
    {"Mark2.Same", Lang::En, "identical"},
    {"Mark2.Differs", Lang::Ja, "差分あり"},
    {"Mark2.Differs", Lang::En, "differs"},
    {"Mark2.NameDiffers", Lang::Ja, "名前相違"},
    {"Mark2.NameDiffers", Lang::En, "name differs"},
    {"Mark2.DiffersAndName", Lang::Ja, "差分あり・名前相違"},
    {"Mark2.DiffersAndName", Lang::En, "content and name differ"},
    {"Mark2.PathDiffers", Lang::Ja, "パス相違"},
    {"Mark2.PathDiffers", Lang::En, "path differs"},
    {"Mark2.DiffersAndPath", Lang::Ja, "差分あり・パス相違"},
    {"Mark2.DiffersAndPath", Lang::En, "content and path differ"},
    {"Mark2.OnlyA", Lang::Ja, "Aのみ"},
    {"Mark2.OnlyA", Lang::En, "A only"},
    {"Mark2.OnlyB", Lang::Ja, "Bのみ"},
    {"Mark2.OnlyB", Lang::En, "B only"},
    {"Mark2.Moved", Lang::Ja, "移動"},
    {"Mark2.Moved", Lang::En, "moved"},
    {"Mark2.Unmerged", Lang::En, "unmerged"},
    {"Mark.Unchanged", Lang::Ja, "{変更なし}"},
    {"Mark.Unchanged", Lang::En, "{unchanged}"},
    {"Mark.Op.Changed", Lang::Ja, "変更"},
    {"Mark.Op.Changed", Lang::En, "changed"},
    {"Mark.Op.Added", Lang::Ja, "追加"},
    {"Mark.Op.Added", Lang::En, "added"},
    {"Mark.Op.Deleted", Lang::Ja, "削除"},
    {"Mark.Op.Deleted", Lang::En, "deleted"},
    {"Mark.Op.Moved", Lang::Ja, "移動"},
    {"Mark.Op.Moved", Lang::En, "moved"},
    {"Mark.Op.Renamed", Lang::Ja, "名前変更"},
    {"Mark.Op.Renamed", Lang::En, "renamed"},
    {"Mark.Op.And", Lang::Ja, "{0}・{1}"},
    {"Mark.Op.And", Lang::En, "{0} and {1}"},
    {"Mark.Side", Lang::Ja, "{0}{1}"},
    {"Mark.Side", Lang::En, "{0} {1}"},
    {"Mark.Rel.Same", Lang::Ja, "(同値)"},
    {"Mark.Rel.Same", Lang::En, "(same)"},
    {"Mark.Rel.Conflict", Lang::Ja, "(競合)"},
    {"Mark.Rel.Conflict", Lang::En, "(conflict)"},
    {"Mark.Rel.HasConflicts", Lang::Ja, "(競合あり)"},
    {"Mark.Rel.HasConflicts", Lang::En, "(has conflicts)"},
    {"Text.Unread", Lang::En, "Could not read {0}: {1}"},
    {"Text.Unread.Objects", Lang::Ja, "{0} のオブジェクトを読めませんでした"},
    {"Text.Unread.Objects", Lang::En, "Could not read the objects of {0}"},
    {"Text.Unread.Objects", Lang::Zh, "无法读取 {0} 的对象"},
    {"Text.Unread.Charts", Lang::Ja, "{0} のグラフを読めませんでした"},
    {"Text.Unread.Charts", Lang::En, "Could not read the charts of {0}"},
    {"Text.Unread.Charts", Lang::Zh, "无法读取 {0} 的图表"},
    {"Text.Unread.Names", Lang::Ja, "{0} の名前の定義を読めませんでした"},
    {"Text.Unread.Names", Lang::En, "Could not read the defined names of {0}"},
    {"Text.Unread.Names", Lang::Zh, "无法读取 {0} 的名称定义"},
    {"Text.Unread.Macros", Lang::Ja, "{0} のマクロを読めませんでした"},
    {"Text.Unread.Macros", Lang::En, "Could not read the macros of {0}"},
    {"Text.Unread.Macros", Lang::Zh, "无法读取 {0} 的宏"},
    {"Text.Unread.Queries", Lang::Ja, "{0} の Power Query を読めませんでした"},
    {"Text.Unread.Queries", Lang::En, "Could not read the Power Query of {0}"},
    {"Text.Unread.Queries", Lang::Zh, "无法读取 {0} 的 Power Query"},
    {"Text.Unread.Styles", Lang::Ja, "{0} の書式を読めなかったため、取り消し線を比較していません"},
    {"Text.Unread.Styles", Lang::En, "Could not read the formatting of {0}, so strikethrough was not compared"},
    {"Text.Unread.Styles", Lang::Zh, "无法读取 {0} 的格式，因此未比较删除线"},
    {"Text.Uncompared.Charts", Lang::Ja, "グラフを比較できませんでした"},
    {"Text.Uncompared.Charts", Lang::En, "Could not compare the charts"},
    {"Text.Uncompared.Charts", Lang::Zh, "无法比较图表"},
    {"Report.Timestamp", Lang::En, "Compared at:"},
    {"Report.ComparisonId", Lang::En, "Comparison ID:"},
    {"Report.ResultFolder", Lang::En, "Result folder:"},
    {"Report.BookA", Lang::En, "Workbook A:"},
    {"Report.BookB", Lang::En, "Workbook B:"},
    {"Report.CompareFolderA", Lang::En, "Folder A:"},
    {"Report.CompareFolderB", Lang::En, "Folder B:"},
    {"Report.CompareFolderO", Lang::En, "Original:"},
    {"Report.NamesBanner", Lang::En, "Defined names"},
    {"Report.MacrosBanner", Lang::En, "Macros (VBA)"},
    {"Report.QueriesBanner", Lang::En, "Power Query"},
    {"Report.Link", Lang::En, "[link: {0}]"},
    {"Report.Hint", Lang::En, "[hint: {0}]"},
    {"Report.BackToIndex", Lang::En, "◀ Back to list"},
    {"Report.IndexSheetName", Lang::En, "Index"},
    {"Excel.WithPath", Lang::En, "{0}: {1}"},
    {"Excel.UnsupportedFormat", Lang::En, "Unsupported workbook format ({0}). Re-save it as .xlsx in Excel"},
    {"Excel.NotWorkbook", Lang::En, "Not an Excel workbook"},
    {"Excel.OutOfMemory", Lang::En, "Not enough memory"},
    {"Excel.FolderUnreadable", Lang::En, "The folder cannot be accessed"},
    {"Excel.FileNotFound", Lang::En, "The file was not found"},
    {"Excel.FileAccessDenied", Lang::En, "The file cannot be accessed"},
    {"Excel.FileInUse", Lang::En, "The file is open in another application and cannot be read"},
    {"Excel.EmptyFile", Lang::En, "The workbook file is empty (0 bytes)"},
    {"Excel.CorruptWorkbookPart", Lang::En,
     "The workbook is corrupt (the workbook part \"{0}\" is missing; the file may be partially written or damaged)"},
    {"Excel.CorruptSheetReference", Lang::En,
     "The workbook is corrupt (the reference to the contents of sheet \"{0}\" is missing; the file may be partially "
     "written or damaged)"},
    {"Excel.CorruptPartXml", Lang::En, "The workbook is corrupt (the part \"{0}\" cannot be read)"},
    {"Excel.CorruptXml", Lang::En, "The workbook is corrupt (a part of the workbook cannot be read)"},
    {"Excel.CorruptChartPart", Lang::En, "The workbook is corrupt (the contents of a chart are missing)"},
    {"Excel.CorruptQueryData", Lang::En, "The workbook is corrupt (the saved Power Query data cannot be read)"},
    {"Excel.CorruptSheetPart", Lang::En,
     "The workbook is corrupt (the contents of sheet \"{0}\" are missing; the file may be partially written or "
     "damaged)"},
    {"Excel.CorruptSheetCount", Lang::En,
     "The workbook is corrupt (the number of sheets in the sheet list does not match the sheet contents; the file may "
     "be partially written or damaged)"},
    {"Excel.CorruptSharedString", Lang::En,
     "The workbook is corrupt (strings referenced by text cells in sheet \"{0}\" are missing; the file may be "
     "partially written or damaged)"},
    {"Excel.FormatLabel.Default", Lang::En, "an old .xls format"},
    {"Excel.FormatLabel.Xlsb", Lang::En, ".xlsb binary workbook"},
    {"Excel.FormatLabel.XmlOrHtml", Lang::En, "XML Spreadsheet 2003 or HTML"},
    {"Excel.FormatLabel.Biff5", Lang::En, "Excel 5.0/95 format"},
    {"Excel.FormatLabel.OldBiff", Lang::En, "Excel 2.x-4.x format"},
    {"Excel.FormatLabel.OldEncryption", Lang::En, "an .xls with an old encryption format"},
    {"Excel.Encrypted", Lang::En, "The workbook is password-protected"},
    {"Excel.WrongPassword", Lang::En, "Incorrect password"},
    {"Legend.Title", Lang::En, "Legend"},
    {"Legend.GroupName", Lang::Ja, "Ruvex 凡例"},
    {"Legend.GroupName", Lang::En, "Ruvex legend"},
    {"Legend.GroupName", Lang::Zh, "Ruvex 图例"},
    {"Legend.Leader", Lang::En, "... "},
    {"Legend.Unknown", Lang::En, "Formula cells with no saved result"},
    {"Legend2.Source", Lang::En, "[Ruvex 2-way diff]"},
    {"Legend2.DiffCell", Lang::En, "Cells that differ"},
    {"Legend2.OnlyA", Lang::En, "Rows/columns only in A"},
    {"Legend2.OnlyB", Lang::En, "Rows/columns only in B"},
    {"Legend2.Moved", Lang::En, "Moved rows/columns"},
    {"Legend3.Source", Lang::En, "[Ruvex 3-way diff]"},
    {"Legend3.BlackText", Lang::En, "Black"},
    {"Legend3.RedText", Lang::En, "Red"},
    {"Legend3.A", Lang::En, "Changed only in A (O = B)"},
    {"Legend3.B", Lang::En, "Changed only in B (O = A)"},
    {"Legend3.Same", Lang::En, "Same change in A and B"},
    {"Legend3.Conflict", Lang::En, "A and B differ (conflict)"},
    {"Legend3.Changed", Lang::En, "Changed"},
    {"Legend3.ChangedConflictWithB", Lang::En, "Changed (conflicts with B)"},
    {"Legend3.ChangedConflictWithA", Lang::En, "Changed (conflicts with A)"},
    {"Report.BookO", Lang::En, "Original:"},
    {"Report3.LegendLabel", Lang::En, "Legend {0}:"},
    {"Report3.ConflictHeading", Lang::En, "Conflict"},
    {"Report3.Block.Rows", Lang::En, "Row differences"},
    {"Report3.Block.Columns", Lang::En, "Column differences"},
    {"Report3.Block.Cells", Lang::En, "Cell differences"},
    {"Report3.Block.Comments", Lang::En, "Cell comment differences"},
    {"Report3.Block.Objects", Lang::En, "Object text differences"},
    {"Report3.Block.Charts", Lang::En, "Chart differences"},
    {"Report3.Op.Added", Lang::En, "Added"},
    {"Report3.Op.Deleted", Lang::En, "Deleted"},
    {"Report3.Op.Moved", Lang::En, "Moved"},
    {"Report3.Op.Changed", Lang::En, "Changed"},
    {"Report3.Op.Renamed", Lang::En, "Renamed"},
    {"Report2.Result", Lang::En, "Result"},
    {"Report3.Tree.ChangeA", Lang::En, "A's change"},
    {"Report3.Tree.ChangeB", Lang::En, "B's change"},
    {"Report3.Tree.HasConflicts", Lang::En, "Has conflicts"},
    {"Report3.Legend.AOnly", Lang::En, "Changed only in A"},
    {"Report3.Legend.ANoChange", Lang::En, "No change in A"},
    {"Report3.Legend.BOnly", Lang::En, "Changed only in B"},
    {"Report3.Legend.BNoChange", Lang::En, "No change in B"},
    {"Report3.Legend.Same", Lang::En, "Same change in A and B"},
    {"Report3.Legend.Conflict", Lang::En, "A and B differ (conflict)"},
    {"Report.Gap", Lang::En, "(between {0} and {1})"},
    {"Report.GapStart", Lang::En, "(before {0})"},
    {"AiLink.Title", Lang::En, "Ruvex  -  AI integration"},
    {"AiLink.Title.Desktop", Lang::En, "Ruvex  -  AI integration · Claude Desktop"},
    {"AiLink.Title.Code", Lang::En, "Ruvex  -  AI integration · Claude Code"},
    {"AiLink.McpPath", Lang::En, "This Ruvex's AI integration program ({0})"},
    {"AiLink.McpMissing", Lang::En,
     "Specify the AI integration program installed with this Ruvex ({0}). It lies in the same folder as RuvexGui; "
     "if it cannot be found, install Ruvex again."},
    {"AiLink.McpTranslocated", Lang::En,
     "Move Ruvex to the Applications folder and launch it again, or specify the location of the AI integration program "
     "({0})."},
    {"AiLink.Change", Lang::En, "Change…"},
    {"AiLink.Section.Targets", Lang::En, "CLAUDE ON THIS COMPUTER"},
    {"AiLink.Desktop", Lang::En, "Claude Desktop"},
    {"AiLink.Code", Lang::En, "Claude Code"},
    {"AiLink.Found", Lang::En, "Found"},
    {"AiLink.Checking", Lang::En, "Checking…"},
    {"AiLink.State.NotLinked", Lang::En, "Not connected"},
    {"AiLink.State.LinkedHere", Lang::En, "Connected (this Ruvex)"},
    {"AiLink.State.LinkedElsewhere", Lang::En, "Connected (another folder)"},
    {"AiLink.State.Unreadable", Lang::En, "Cannot read the config file"},
    {"AiLink.State.Unknown", Lang::En, "Connected (target unknown)"},
    {"AiLink.Btn.Link", Lang::En, "Connect ›"},
    {"AiLink.Btn.Relink", Lang::En, "Reconnect ›"},
    {"AiLink.Btn.Unlink", Lang::En, "Disconnect ›"},
    {"AiLink.NotFoundHint", Lang::En, "If Claude is not found, install it first."},
    {"AiLink.DownloadClaude", Lang::En, "Download Claude"},
    {"AiLink.Back", Lang::En, "‹ Back"},
    {"AiLink.BackToList", Lang::En, "‹ Back to list"},
    {"AiLink.Btn.DoLink", Lang::En, "Connect"},
    {"AiLink.Btn.DoUnlink", Lang::En, "Disconnect"},
    {"AiLink.DesktopLink.Title", Lang::En, "Connect to Claude Desktop"},
    {"AiLink.DesktopUnlink.Title", Lang::En, "Disconnect from Claude Desktop"},
    {"AiLink.CodeLink.Title", Lang::En, "Connect to Claude Code"},
    {"AiLink.CodeUnlink.Title", Lang::En, "Disconnect from Claude Code"},
    {"AiLink.ClaudePath", Lang::En, "Path to claude"},
    {"AiLink.Scope.User", Lang::En, "Any folder (user-wide)"},
    {"AiLink.Command", Lang::En, "Command to run"},
    {"AiLink.Quit.Title", Lang::En, "Claude Desktop will be closed temporarily"},
    {"AiLink.Quit.Ok", Lang::En, "Quit and continue"},
    {"AiLink.DesktopLink.Done", Lang::En, "Connected to Claude Desktop"},
    {"AiLink.DesktopLink.Failed", Lang::En, "Could not connect to Claude Desktop"},
    {"AiLink.DesktopUnlink.Done", Lang::En, "Disconnected from Claude Desktop"},
    {"AiLink.DesktopUnlink.Failed", Lang::En, "Could not disconnect from Claude Desktop"},
    {"AiLink.CodeLink.Done", Lang::En, "Connected to Claude Code"},
    {"AiLink.CodeLink.Failed", Lang::En, "Could not connect to Claude Code"},
    {"AiLink.CodeUnlink.Done", Lang::En, "Disconnected from Claude Code"},
    {"AiLink.CodeUnlink.Failed", Lang::En, "Could not disconnect from Claude Code"},
    {"AiLink.Step.SelfCheck", Lang::En, "Check that the Ruvex AI integration program starts"},
    {"AiLink.Step.Quit", Lang::En, "Quit Claude Desktop"},
    {"AiLink.Step.Quit.NotRunning", Lang::En, "Skipped (it was not running)"},
    {"AiLink.Step.Backup", Lang::En, "Back up the previous Claude Desktop config file"},
    {"AiLink.Step.Backup.None", Lang::En, "No config file to back up"},
    {"AiLink.Step.Register", Lang::En, "Register in the Claude Desktop config file"},
    {"AiLink.Step.Register.Replaced", Lang::En, "Replaced the registration of another folder"},
    {"AiLink.Step.Register.New", Lang::En, "Newly registered"},
    {"AiLink.Step.Register.Same", Lang::En, "Rewrote the same registration"},
    {"AiLink.Step.Remove", Lang::En, "Remove the Ruvex registration from the Claude Desktop config file"},
    {"AiLink.Step.Start", Lang::En, "Start Claude Desktop"},
    {"AiLink.Step.CodeAdd", Lang::En, "Register in Claude Code (user-wide)"},
    {"AiLink.Step.CodeRemove", Lang::En, "Remove the Ruvex registration from Claude Code (user-wide)"},
    {"AiLink.CodeDone.Note", Lang::En,
     "Available from the next launch of Claude Code. If Claude Code is already running, quit and relaunch it."},
    {"AiLink.CopyDetails", Lang::En, "Copy details"},
    {"AiLink.Working", Lang::En, "Working…"},
    {"AiLink.Err.Timeout", Lang::En, "Aborted because there was no response in time"},
    {"AiLink.Err.StartFailed", Lang::En, "Could not start"},
    {"AiLink.Err.ExitCode", Lang::En, "Exit code"},
    {"AiLink.Err.NoOutput", Lang::En, "(no output)"},
    {"AiLink.Err.QuitFailed", Lang::En, "Could not quit Claude Desktop. The config file was not changed."},
    {"AiLink.Err.VerifyFailed", Lang::En, "Verification after writing failed, so the backup was restored"},
    {"AiLink.Err.RevertFailed", Lang::En,
     "Verification after writing failed, and the original state could not be restored. Please check the config file."},
    {"AiLink.Err.CodeAdd", Lang::En, "The claude command could not register Ruvex. Update Claude Code and try again."},
    {"AiLink.Err.CodeRemove", Lang::En,
     "The claude command could not remove the registration. Update Claude Code and try again."},
    {"AiLink.Picker.Mcp", Lang::En, "Select the AI integration program ({0})"},
    {"AiLink.Picker.Config", Lang::En, "Select the Claude Desktop config file"},
};

// Only part of these texts is fixed.
constexpr PartlyQuotedText kPartlyQuoted[] = {
    {"Window.Consent", Lang::En, "Getting started", Match::Contains},
    {"Mcp.PinsIgnored.Row", Lang::En, "Note: Row pins and anti-pins were ignored because", Match::Prefix},
};

// Converts a row's language to the code used by the lookup: Ja gives "ja", En gives "en", and
// whatever is left gives "zh". Since the last case is not tested for, an enumerator added to Lang
// would read the Chinese texts until it got a branch here. The codes are spelled as
// SupportedLanguages lists them, so the lookup doesn't have to fall back. The result refers to a
// string literal and stays valid after the call, which lets the tests pass it on and print it
// directly.
std::string_view Code(Lang lang) { return lang == Lang::Ja ? "ja" : lang == Lang::En ? "en" : "zh"; }

}  // namespace

// Needs no fixture and leaves no state behind: GetFor receives the language with each call, so the
// current one is neither changed nor relied on, and the test can run before or after those that
// switch it. When a fixed wording changes on purpose, the localization table and the row here have
// to change together. A key without a row is not noticed by this test, so a newly fixed text is
// protected from the moment its row is added.
TEST(QuotedTexts, TableCarriesThemVerbatim) {
  // The expectation is non-fatal, so the loop goes on after a mismatch and one run lists the
  // differing rows. The message adds key and language because several rows share a key and the two
  // texts alone may not tell which row failed; a wrong English label for rows, for example, ends
  // in "Pin.Axis.Row [en]". No arguments are filled in: for "Log.DoneWithId" the expected value
  // still ends in "{0}". Running Format first would hide changes to placeholder numbers and to
  // doubled braces.
  for (const auto& q : kQuoted)
    EXPECT_EQ(Loc::GetFor(Code(q.lang), q.key), q.text) << q.key << " [" << Code(q.lang) << "]";
}

// Covers texts that may be reworded around a fixed core. Like the verbatim test, it reads through
// GetFor and so does not depend on the current language. It shows that the core is still present,
// not that the rest of the text is complete or correct. If the core itself is changed on purpose,
// its row in kPartlyQuoted must follow.
TEST(QuotedTexts, PartlyFixedTextsKeepTheirWording) {
  // Each row is judged separately and with non-fatal checks, so a failure in the first does not
  // keep the later ones from being tested.
  for (const auto& q : kPartlyQuoted) {
    // Kept in a local because it is needed twice: for the check, and in the failure message. The
    // message has to print the whole text, since a failed starts_with or find by itself reports no
    // more than a false value or a position, not what the table holds.
    const std::string text = Loc::GetFor(Code(q.lang), q.key);
    // For Prefix, "Note: Row pins and anti-pins were ignored because" has to open the text, and
    // the reason that follows is free. Otherwise the fragment may stand anywhere, and find returns
    // npos when it is absent. Position 0 is a valid hit, which is why the result is compared with
    // npos and not used as a truth value. The branches can do without braces because googletest's
    // macros are built so that the else still belongs to this if.
    if (q.match == Match::Prefix)
      EXPECT_TRUE(text.starts_with(q.text)) << q.key << ": " << text;
    else
      EXPECT_NE(text.find(q.text), std::string::npos) << q.key << ": " << text;
  }
}
