/*
 * Holds the help texts as compile-time literals and serves them, together with the version text,
 * through accessors that build their data on first use. Lookup by topic and the main text both
 * read the one topic table, so a text added there is found without further code. The accessors
 * hand out references or pointers into objects that are never destroyed, so callers may keep them
 * for the life of the process.
 */
#include "Ruvex.Mcp/ServerInstructions.h"

#include "Ruvex.UseCase/Diagnostics/AppVersion.h"

namespace Ruvex::Mcp {

namespace {

// The help texts are fixed Japanese texts, not localised: the assistant reads
// them, whatever the user's language. Lines end in a single line feed; the last
// line has none.
constexpr std::string_view kMainText =
    R"txt(Ruvex（ruvex）は Excel ファイル（.xlsx・.xlsm・.xls・.xltx・.xltm・.xlt）を比較する。行と列を対等に扱い、行・列の挿入/削除/移動を自動で対応づけたうえで差分を出す（キー列の指定は不要）。
■基本の流れ：compare_workbooks（フォルダは compare_folders・recursive:true でサブフォルダも、特定のシート同士は compare_sheets）→ 返った要約と diffText を読む → get_details で掘る（対応が疑わしければ scope "scores"）→ 誤対応は adjust（重み・ピン）で直す。
■3-way 比較：元のブック O を配り、2 人が直して返したブック A・B を比べるときは compare_workbooks_3way（シートは compare_sheets_3way・フォルダは compare_folders_3way）。誰が何を変えたかを CLI と同じ行と印（{A変更}・{B変更}・{AB変更 (同値)}・{AB変更 (競合)} など）で返し、競合したブック・シートなどを conflicts で返す。
■既定の比較対象：セルの値（compareByFormula:true なら数式セルは数式）・取り消し線・コメント/メモ・ハイパーリンク（リンク先とヒント）・図形/テキストボックス/SmartArt の中の文字（形状が違う図形は別の図形＝形状の変更は削除＋追加として出る）・グラフの中身（タイトル・軸タイトル・系列・データラベル・グラフ内の図形の文字）・シートの追加/削除。
■compareExtras:true で追加で比較：マクロ（VBA）・名前の定義・Power Query（M コード）。compare_sheets では比較しない。
■比較しないもの：書式（フォント・色・罫線・列幅/行高など）・背景色・文字を持たないオブジェクト（線・矢印・画像など）・グラフの見た目・データの入力規則・条件付き書式・シートや行・列の表示/非表示（属性は差分にしない。非表示シートの中身は比較する）・シートやブックの保護・印刷設定・ブックのプロパティ（作成者など）。
⇒「差分なし」は上の比較対象の範囲で一致したという意味。書式だけが違うブックも「差分なし」になるので、利用者に「完全に同じ」と断言しないこと。)txt";

// Several facts here are written out by hand and repeat what code decides, such as the limit of 50
// listed conflicts, which is ThreeWayResultBuilder::ConflictLimit, and the operation words that
// StoredMarkFacts tests for. Nothing in the build ties them together, so a change there needs an
// edit here as well.
constexpr std::string_view k3WayText = R"txt(■3-way 比較の見方
O＝元のブック（配る前）、A と B＝それぞれが直して返したブック。O を軸に O⇔A・O⇔B を比べて重ね、行（CLI の行と同じ）ごとに印を付ける。印（mark）：a・b＝その側の操作（changed・added・deleted・moved・無し）、aRenamed・bRenamed＝名前を変えた、relation＝両側が中身を操作したときの関係（same＝同じ変更・conflict＝競合）、renameRelation＝両側が名前を変えたときの関係、conflict＝その行そのものが競合、hasConflicts＝フォルダの行で中に競合がある、uncertain＝確かでない（計算結果の保存されていない数式セル・両方が足したシートやブックで同じ中身か未確認・ブックの一部を読めなかったなど＝利用者が確かめる）。markText は CLI と同じ印の文字。
■競合の 2 つの意味：変更箇所の競合＝同じ箇所（セル・行・列・図形など）を A と B が異なる内容に変えた。シート・ブックの競合＝同じシート・ブック（モジュール・クエリも）をA と B が異なる内容に変えた。A と B が同じシートの別々のセルを変えたときは、変更箇所の競合は無く、シートの競合だけになる（シートの行は {AB変更 (競合)}、セルの行は A変更・B変更）。利用者には 2 つを分けて伝える。
■戻り値：counts（行の種類ごとの compared・changed・conflict）・conflicts（競合のブック・シート・名前の定義・モジュール・クエリの行と、自分の操作が競合のフォルダの行＝空でなければ hasConflict は true。ブック比較で A と B が別々のシートを変えたときは、hasConflict が true で conflicts は空＝ブックの競合・最大 50 件＝超えたら conflictsTruncated。続きは get_details の filter:"conflict"）・twoWay（ブック・シートの 3-way＝O⇔A・O⇔B をそれぞれ普通の 2-way として登録した比較ID。行・列の対応（alignment・scores・matched）や重み・ピンの調整はこちらの ID に対して行う。この 2-way では O が A 側）。
■get_details：2-way と同じ scope "rows"（topic "details"）。競合した単位の中は target にその行の path を渡し、filter:"conflict" で競合の行だけ。フォルダの 3-way の中の 2-way は登録しない＝特定のブックの行・列の対応を調べるには、そのブックを compare_workbooks_3way で比べる。
■adjust は 3-way の ID に対しては settings だけ変えられる（重み・ピンは twoWay の ID へ）。)txt";

// Line breaks inside the raw literal are part of the text, so wrapping a long line in the source
// would change what the client reads. The txt delimiter lets quotes and brackets stand unescaped.
constexpr std::string_view kAdjustText = R"txt(■adjust の仕組み
同じ入力に新しい条件を当てて比べ直し、新しい比較ID を返す（前の比較は残る＝get_details で前後を見比べられる）。指定した条件だけ変わり、ほかは前回のまま。シート・ファイルの組み合わせと行・列の対応は、毎回、条件から自動で導出し直す。
■sheetWeights（行・列の重み）：キーは A 側のシート名（シート比較でも compare_sheets に渡した sheetA）。値は columnWeights（列記号→倍率）・rowWeights（行番号→倍率）＝A・B 両側の同じ列・行に掛かる。倍率 1 超＝その列・行を対応付けの手がかりとして重視、1 未満＝軽視、0＝手がかりから外す。★重みは行・列の対応付け（マッチング）のコストに効くもので、差分の表示から列を隠す機能ではない。倍率 0 は対応そのものを変え、差分がかえって増えることもある。『この列の差分は見なくていい』だけなら比べ直さず get_details の excludeCols を使う。
列・行の挿入・削除で A と B の列・行がずれているときは、同じ番号が別の実列・実行を指すので、columnWeightsA/B・rowWeightsA/B で側別に指定する（両側形と重なる列・行は側別が優先）。指定したシート・列・行だけ更新し、ほかの重みは前回のまま。
■sheetPins（対応の強制と禁止）：キーは sheetWeights と同じ。rowPins＝[{"a":12,"b":15}] で A の行 12 と B の行 15 を必ず組にする（1 始まり・複数は A・B とも昇順・交差は不可＝入れ替わりは移動検出の領分）。colPins＝[{"a":"C","b":"D"}]。rowAntiPins・colAntiPins＝対応の禁止（{"a":12,"b":15}＝この対を整列でも移動でも結ばない。{"a":20}＝A の行 20 をどこにも組ませない）。ピンは軸（rowPins・colPins・rowAntiPins・colAntiPins）ごとに丸ごと置換＝[] で全解除・未指定の軸は前回のまま。
■使えない比較：フォルダ比較の ID では settings だけ（特定のブックの行・列を調整するには、そのブックを compare_workbooks で比べ直してから adjust）。3-way の ID でも settings だけ（重み・ピンは twoWay の 2-way の ID へ）。)txt";

// The scope, filter, kind and mark words are given as the literal spellings a client will send or
// look for, so renaming one in the code without renaming it here would mislead the reader.
constexpr std::string_view kDetailsText = R"txt(■get_details の scope
rows（既定）＝比較結果の行。CLI の出力の行 1 つが行 1 つ（同じ並び・同じ印）。target 省略＝フォルダ・ブック・シート・モジュール・クエリの行と名前の定義・書式の行（全体の見取り図・kinds を付けたら全体からその種類の行）、target＝行の path（"見積"・"sub/book.xlsx"・"sub/book.xlsx/Sheet1"＝最後の部分はどの側の名前でも可）で、その行と下のすべての行。filter：changed（既定＝変わった行）・conflict（その行そのものが競合＝3-way）・all（変わっていない組も）。kinds（カンマ区切り）で行の種類を絞る（folder・book・sheet・row・column・cell・cellComment・objectText・chart・chartElement・name・macro・query・codeLine・styles）。rows="150-200" でセル・行の行を行範囲に、excludeCols="L,N" でセル・列の行から列を除く（対応付けは変わらない）。offset/limit で順に読む（既定 200）。
■行の欄：kind・path・o（3-way）・a・b（各側＝名前は name、位置は at、その側に無い行・列の隙間は gap、値は value、値の分からないセルは unknown:true、無い側は absent＝none・noSheet・noBook・noFolder・noRow・noColumn・noChart・noModule・noQuery・bookUnreadable・folderUnreadable・unreadable）・mark（2-way は content＝same・differs・onlyA・onlyB・moved と naming＝nameDiffers・pathDiffers・uncertain＝確かでない、3-way は topic "3way"）・markText（CLI と同じ印の文字）・unreadable と error（読めなかった側と理由）。
■2-way のシートの行・列の対応（3-way では twoWay の比較ID で使う）：target にシート（フォルダ比較は "sub/book.xlsx/Sheet1"）。
alignment＝行・列の対応のうち余剰（片側にしかない行・列）と移動だけを返す（対応した行・列は件数のみ）。余剰の 2 本以上の連続は "3-1048576"・"C-XFD" のように範囲 1 要素にまとめる。
scores＝差分を含む行・列の組を一致率の低い順に返す（対応の確信度）。差分が不自然に多いときの最初の確認先。
matched＝rows="5,100" / cols="C,E" で指定した行・列の対応先を解決する（同時指定可）。)txt";

}  // namespace

// The string is allocated once and deliberately never freed, so the returned reference stays valid
// even while other static objects are being destroyed at exit. Initialisation of a local static is
// thread-safe, so concurrent first calls still build one string.
const std::string& ServerInstructions::Version() {
  static const std::string* const version =
      new std::string(VersionFrom(UseCase::Diagnostics::AppVersion::Informational()));
  return *version;
}

// Kept apart from the cached version so that the fallback depends on the argument alone. The
// result is a copy and does not refer to the caller's characters.
std::string ServerInstructions::VersionFrom(std::string_view informational) {
  return informational.empty() ? std::string("unknown") : std::string(informational);
}

const std::vector<ServerInstructions::TopicEntry>& ServerInstructions::Topics() {
  // The main text has to stay first, because MainText takes the front entry without looking at its
  // key. The vector is const and never freed, which keeps pointers to its texts valid.
  static const std::vector<TopicEntry>* const topics = new std::vector<TopicEntry>{
      {"", std::string(kMainText)},
      {"3way", std::string(k3WayText)},
      {"adjust", std::string(kAdjustText)},
      {"details", std::string(kDetailsText)},
  };
  return *topics;
}

const std::string* ServerInstructions::Topic(std::string_view name) {
  // Binding by reference matters: the address returned must be that of the text in the table, not
  // of a loop copy that ends with the iteration. An empty name finds the main text, while "3WAY"
  // finds nothing.
  for (const auto& [key, text] : Topics())
    if (key == name) return &text;
  return nullptr;
}

const std::string& ServerInstructions::MainText() { return Topics().front().second; }

}  // namespace Ruvex::Mcp
