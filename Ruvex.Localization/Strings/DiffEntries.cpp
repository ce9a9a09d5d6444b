// Item words of objects, charts and cells without a value.
#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {
// Supplies fixed words for object kinds, chart parts and missing values, each row pairing a key
// with its Japanese, English and Chinese text. The words take no arguments, and SmartArt is
// spelled alike in all three languages.
constexpr StringEntry kDiffEntries[] = {
    {"ObjKind.Shape", "図形", "Shape", "形状"},
    {"ObjKind.Connector", "コネクタ", "Connector", "连接符"},
    {"ObjKind.Picture", "画像", "Picture", "图片"},
    {"ObjKind.SmartArt", "SmartArt", "SmartArt", "SmartArt"},
    {"Diff.NoResult", "(保存された結果なし)", "(no saved result)", "(无保存的结果)"},
    {"Diff.Unreadable", "(読み込み不可)", "(unreadable)", "(无法读取)"},
    {"ChartItem.Title", "タイトル", "Title", "标题"},
    {"ChartItem.AxisTitles", "軸タイトル", "Axis titles", "坐标轴标题"},
    {"ChartItem.Values", "値", "values", "值"},
    {"ChartItem.Categories", "項目", "categories", "类别"},
};
}  // namespace

// The span views the static array without copying it, so it stays valid for the whole run.
std::span<const StringEntry> Strings::DiffEntries() { return kDiffEntries; }

}  // namespace Ruvex::Localization
