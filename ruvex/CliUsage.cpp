/*
 * Holds the complete help text in three languages and returns the one that fits the current
 * display language. Each text is a fixed raw string, written out in full instead of being
 * assembled from the option table, so nothing ties it to the parser in CliArgs.cpp. A change to an
 * option, its default or its restrictions therefore has to be made by hand in the parser and in
 * all three texts. Text() asks Loc for the language on each call, so the language must be set
 * before the help is requested.
 */
#include "ruvex/CliUsage.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Cli {

namespace {

// The raw string with the "usage" delimiter lets quotes, parentheses and line breaks stand as they
// are, as in [diff "ruvex"]; only the closing sequence of parenthesis, delimiter and quote may not
// occur inside. Text starts right after the opening parenthesis, so the output has no blank first
// line, and the closing one sits on its own line, so it ends with a line break. Columns are
// aligned with literal spaces, and nothing wraps or pads them later. $LOCAL, $REMOTE and $MERGED
// are variables that git difftool fills in; they are printed here unchanged.
constexpr const char* kEnglishUsage =
    R"usage(ruvex - compares two Excel workbooks/folders and writes the differences as text and highlighted workbooks

USAGE:
  ruvex <A> <B> [OPTIONS]                compare (both Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) -> workbook comparison / both folders -> folder comparison)
  ruvex <O> <A> <B> [OPTIONS]            3-way comparison (O = the original workbook or folder; compares A and B each with O and overlays them)
  ruvex git [git arguments] [OPTIONS]    act as a Git external diff driver / difftool (see GIT below)
  ruvex open [comparison ID|folder] [OPTIONS] open a comparison result (highlighted workbooks and comparison report; default: the latest)
  ruvex help / ruvex version             this help / the version (-h, --help / --version also work)

OPTIONS (compare and git):
  -r, --recursive     also compare subfolders in a folder comparison   (default: top level only; not with git)
      --no-fuzzy      disable fuzzy name matching (rename detection)  (default: enabled)
      --no-row-gaps   disable considering row insertions/deletions    (default: enabled)
      --no-col-gaps   disable considering column insertions/deletions (default: enabled)
      --no-moves      disable row/column move detection               (default: enabled)
      --formula       compare by formula (formula cells by formula, else by value) (default: by value)
      --extras        also compare macros, defined names, and Power Query (default: off)
      --accuracy <LEVEL>  accuracy mode speed|precise                 (default: precise)
                          speed = coarse but ~2x faster / precise = accurate
      --name-status   print only the workbook lines                   (default: cell-level details)
      --show-all-pairs  show all pairs, including identical ones (triples in 3-way)
                                                                      (default: only pairs with differences)
      --base <O>      the original workbook or folder for 3-way comparison (ruvex <A> <B> --base <O> = ruvex <O> <A> <B>; not with git)
  -q, --quiet         print nothing to stdout (implies --exit-code)   (not with git)
      --exit-code     report differences via the exit code            (default: 0 even with differences; not with git)
      --lang <LANG>   display language ja|en|zh                       (default: settings/OS)
  -o, --output <DIR>  output location: creates <timestamp>-<comparison ID>/ under DIR and writes there
                                                                      (default: the work folder shared with the GUI)
      --no-output-files  do not write highlighted workbooks or the comparison report (text only)
      --open-books    open the highlighted workbooks after comparison (default: don't open)
                      arranges A/B side by side when the "Arrange highlighted workbooks side by side" setting is on (3-way: A, O and B in three equal columns)
      --open-report   open the comparison report after comparison    (default: don't open)
  --                  treat everything after it as targets (for file names starting with -)

OPEN OPTIONS:
      --books         open only the highlighted workbooks             (default: both, per the GUI settings)
      --report        open only the comparison report
      --lang <LANG>   display language

GIT:
  In the attributes file (.gitattributes or ~/.config/git/attributes):  *.xlsx diff=ruvex
  In ~/.gitconfig:  [diff "ruvex"]      command = ruvex git
                    [difftool "ruvex"]  cmd = ruvex git --open-books "$LOCAL" "$REMOTE" "$MERGED"
  Then git diff / git difftool show Excel changes cell by cell.
  The exit code is 0 regardless of differences (works with any Git version). Added, deleted and renamed files are handled.

NOTE:
  The CLI cannot compare password-protected workbooks (use the GUI).
  A folder comparison reports protected workbooks as unreadable; git prints the reason and continues.

EXIT CODES:
  0  success (no differences when --exit-code is given)
  1  differences found (only with --exit-code)
  2  usage/input error
  3  conflicts found (3-way; only with --exit-code)
)usage";

// Besides serving "ja", this is the text shown for any language code that Text() does not test
// for. It carries the same sections in the same order as the English one, with command words,
// option spellings and the speed|precise and ja|en|zh values left untranslated, because the parser
// accepts only those forms. The characters outside ASCII sit in an ordinary narrow literal, so the
// bytes printed depend on the compiler reading this source, and encoding its strings, in the
// character set the output expects.
constexpr const char* kJapaneseUsage =
    R"usage(ruvex - 2つの Excel ブック／フォルダを比較し、差分をテキストと着色ブックで出力する

USAGE:
  ruvex <A> <B> [OPTIONS]              比較（ともに Excel ファイル（.xlsx・.xlsm・.xls・.xltx・.xltm・.xlt）→ブック比較 / ともにフォルダ→フォルダ比較）
  ruvex <O> <A> <B> [OPTIONS]          3-way 比較（O＝元のブック・フォルダ。A と B をそれぞれ O と比べて重ねる）
  ruvex git [Git の引数] [OPTIONS]     Git の外部 diff ドライバ／difftool として動く（下記 GIT）
  ruvex open [比較ID|フォルダ] [OPTIONS] 比較結果（着色ブック・比較結果レポート）を開く（省略時＝直前の結果）
  ruvex help / ruvex version           このヘルプ / バージョン（-h, --help / --version も可）

OPTIONS（比較・git 共通）:
  -r, --recursive     フォルダ比較でサブフォルダも再帰的に比較     (既定: 直下のみ・git では不可)
      --no-fuzzy      名前の曖昧一致(リネーム検出)を無効化       (既定: 有効)
      --no-row-gaps   行の挿入/削除の考慮を無効化               (既定: 有効)
      --no-col-gaps   列の挿入/削除の考慮を無効化               (既定: 有効)
      --no-moves      行/列の移動検出を無効化                   (既定: 有効)
      --formula       数式で比較する(数式セルは数式・他は値)   (既定: 値で比較)
      --extras        マクロ・名前の定義・Power Query も比較する (既定: 比較しない)
      --accuracy <LEVEL>  精度モード speed|precise             (既定: precise)
                          speed=粗いが速い(約半分の時間) / precise=精密
      --name-status   ブックの行だけを表示する                 (既定: セル単位の詳細を表示)
      --show-all-pairs  差分の無い組(3-way は 3 つ組)も表示する (既定: 差分のある組だけ)
      --base <O>      3-way 比較の元のブック・フォルダ（ruvex <A> <B> --base <O> は ruvex <O> <A> <B> と同じ・git では不可）
  -q, --quiet         標準出力を出さない(--exit-code を含意)   (git では不可)
      --exit-code     終了コードで差分の有無を返す             (既定: 差分があっても 0・git では不可)
      --lang <LANG>   表示言語 ja|en|zh                        (既定: 設定/OS)
  -o, --output <DIR>  出力先。DIR の下に <日時>-<比較ID>/ を作り、その中に出力する
                                                               (既定: GUI と共通の作業用フォルダ)
      --no-output-files  着色ブック・比較結果レポートを作らない(テキストのみ)
      --open-books    着色ブックを既定アプリで開く             (既定: 開かない)
                      設定「着色ブックを左右に整列する」が ON なら A/B を左右に並べる（3-way は A・O・B を横に 3 等分して並べる）
      --open-report   比較結果レポートを既定アプリで開く       (既定: 開かない)
  --                  これ以降をすべて比較対象として扱う(- で始まるファイル名のため)

OPEN OPTIONS:
      --books         着色ブックだけを開く                     (既定: GUI の設定に従って両方)
      --report        比較結果レポートだけを開く
      --lang <LANG>   表示言語

GIT:
  属性ファイル(.gitattributes または ~/.config/git/attributes)に  *.xlsx diff=ruvex
  ~/.gitconfig に  [diff "ruvex"]      command = ruvex git
                   [difftool "ruvex"]  cmd = ruvex git --open-books "$LOCAL" "$REMOTE" "$MERGED"
  と書くと、git diff / git difftool で Excel の差分がセル単位で表示されます。
  差分の有無にかかわらず終了コードは 0(Git の版を問わず動く)。追加・削除・名前変更も扱います。

NOTE:
  パスワード保護されたブックは CLI では比較できません(GUI をご利用ください)。
  フォルダ比較では保護ブックを読めなかったブックとして報告し、git では理由を添えて続行します。

EXIT CODES:
  0  正常終了(--exit-code 指定時は差分なし)
  1  差分あり(--exit-code 指定時のみ)
  2  使い方・入力エラー
  3  競合あり(3-way・--exit-code 指定時のみ)
)usage";

// The facts stated here must agree with the parser just as in the other two texts: -r, -q,
// --exit-code and --base are marked as unavailable for git because TryParse refuses them there,
// and -q is said to imply --exit-code because TryParse sets ExitCode whenever Quiet is set. The
// equivalence shown for --base is the one CliArgs::ThreeWayPaths carries out, which puts O first
// in both forms. The exit codes 0 to 3 are those documented at CliApp::Run.
constexpr const char* kChineseUsage = R"usage(ruvex - 比较两个 Excel 工作簿/文件夹，并以文本和着色工作簿输出差异

USAGE:
  ruvex <A> <B> [OPTIONS]                比较（均为 Excel 文件（.xlsx、.xlsm、.xls、.xltx、.xltm、.xlt） -> 比较工作簿 / 均为文件夹 -> 比较文件夹）
  ruvex <O> <A> <B> [OPTIONS]            3-way 比较（O＝原始工作簿或文件夹；将 A 与 B 分别和 O 比较后叠加）
  ruvex git [Git 参数] [OPTIONS]         作为 Git 外部 diff 驱动 / difftool 运行（见下方 GIT）
  ruvex open [比较ID|文件夹] [OPTIONS]   打开比较结果（着色工作簿与比较结果报告；省略时为最近一次）
  ruvex help / ruvex version             本帮助 / 版本（也可用 -h, --help / --version）

OPTIONS（比较与 git 通用）:
  -r, --recursive     文件夹比较时递归比较子文件夹              (默认: 仅顶层；git 中不可用)
      --no-fuzzy      禁用名称模糊匹配(重命名检测)             (默认: 启用)
      --no-row-gaps   禁用对行插入/删除的考虑                   (默认: 启用)
      --no-col-gaps   禁用对列插入/删除的考虑                   (默认: 启用)
      --no-moves      禁用行/列移动检测                         (默认: 启用)
      --formula       按公式比较(公式单元格按公式，其余按值)   (默认: 按值)
      --extras        同时比较宏、名称定义和 Power Query       (默认: 不比较)
      --accuracy <LEVEL>  精度模式 speed|precise                (默认: precise)
                          speed=粗但约快2倍 / precise=精确
      --name-status   仅显示工作簿的行                          (默认: 显示单元格级明细)
      --show-all-pairs  同时显示无差异的组合(3-way 为三元组)   (默认: 仅显示有差异的组合)
      --base <O>      3-way 比较的原始工作簿或文件夹（ruvex <A> <B> --base <O> 等同于 ruvex <O> <A> <B>；git 中不可用）
  -q, --quiet         不向标准输出打印(隐含 --exit-code)       (git 中不可用)
      --exit-code     以退出码返回是否有差异                    (默认: 即使有差异也为 0；git 中不可用)
      --lang <LANG>   显示语言 ja|en|zh                         (默认: 设置/操作系统)
  -o, --output <DIR>  输出位置: 在 DIR 下创建 <时间>-<比较ID>/ 并输出到其中
                                                                (默认: 与 GUI 共享的工作文件夹)
      --no-output-files  不生成着色工作簿和比较结果报告(仅文本)
      --open-books    比较后用默认应用打开着色工作簿            (默认: 不打开)
                      若设置“左右并排显示着色工作簿”为开，则将 A/B 左右并排（3-way 时将 A、O、B 横向三等分并排）
      --open-report   比较后用默认应用打开比较结果报告          (默认: 不打开)
  --                  其后的内容全部视为比较对象(用于以 - 开头的文件名)

OPEN OPTIONS:
      --books         仅打开着色工作簿                          (默认: 按 GUI 设置打开两者)
      --report        仅打开比较结果报告
      --lang <LANG>   显示语言

GIT:
  在属性文件(.gitattributes 或 ~/.config/git/attributes)中写入  *.xlsx diff=ruvex
  在 ~/.gitconfig 中写入  [diff "ruvex"]      command = ruvex git
                         [difftool "ruvex"]  cmd = ruvex git --open-books "$LOCAL" "$REMOTE" "$MERGED"
  之后 git diff / git difftool 即可按单元格显示 Excel 的差异。
  无论是否有差异，退出码均为 0(适用于任何 Git 版本)。也处理新增、删除和重命名。

NOTE:
  CLI 无法比较受密码保护的工作簿(请使用 GUI)。
  文件夹比较时将受保护的工作簿报告为无法读取；git 中会注明原因并继续。

EXIT CODES:
  0  正常结束(指定 --exit-code 时表示无差异)
  1  发现差异(仅在指定 --exit-code 时)
  2  用法/输入错误
  3  存在冲突(3-way；仅在指定 --exit-code 时)
)usage";

}  // namespace

// Returns a fresh string that the caller owns, copied from the fixed text. The choice rests on Loc
// alone and not on a parsed CliArgs: for "ruvex help --lang zh", TryParse only stores "zh" in
// Lang, and the Chinese text appears once Loc's language is "zh". Supporting a further language
// takes a new text, a branch here, an accepted word in CliArgs::TryParseLang and a longer ja|en|zh
// list in every text.
std::string CliUsage::Text() {
  const auto language = Localization::Loc::Language();
  // The codes are compared exactly, in the lower-case form that TryParseLang produces; a regional
  // form such as "en-US" would not match.
  if (language == "en") return kEnglishUsage;
  if (language == "zh") return kChineseUsage;
  // No test for "ja" is needed, as it ends here along with every code not matched above. The
  // function thus has a text to return for any language, and a newly accepted language shows
  // Japanese help until it gets its own branch.
  return kJapaneseUsage;
}

}  // namespace Ruvex::Cli
