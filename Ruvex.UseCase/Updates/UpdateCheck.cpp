/*
 * Judges manifest text in stages, each of which can end in a Failed result: read, schema, version
 * present, versions readable. Only then are the two versions compared and a link chosen. The order
 * matters, because the later stages rely on what the earlier ones ruled out.
 */
#include "Ruvex.UseCase/Updates/UpdateCheck.h"

#include "Ruvex.UseCase/AbsoluteUrl.h"
#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Updates/LatestVersionInfo.h"

namespace Ruvex::UseCase::Updates {

namespace {

UpdateCheckResult Failed(std::string error, bool notJson = false) {
  return {UpdateCheckOutcome::Failed, std::nullopt, std::nullopt, std::move(error), notJson};
}

bool HasText(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

UpdateCheckResult UpdateCheck::Evaluate(std::string_view latestJson, std::string_view currentVersion,
                                        const ProductSite& site) {
  auto read = ReadManifest(latestJson);
  // The text is parsed again only on this path, to tell a reply that is no JSON from JSON of the
  // wrong shape.
  if (auto* error = std::get_if<ManifestReadError>(&read))
    return Failed("更新情報の解釈に失敗しました: " + error->Description, !IsJson(latestJson));
  const auto& manifest = std::get<std::optional<LatestVersionInfo>>(read);

  // A missing schema, and any value up to 1, is accepted.
  if (manifest && manifest->Schema && *manifest->Schema > 1)
    return Failed("未対応のマニフェスト形式です（schema=" + std::to_string(*manifest->Schema) + "）。");

  std::optional<std::string> latest;
  // An empty "latest" falls back to "version", but one that holds unreadable text does not: it
  // fails at the parse below.
  if (manifest) latest = HasText(manifest->Latest) ? manifest->Latest : manifest->Version;
  if (!HasText(latest)) return Failed("更新情報にバージョン（latest/version）がありません。");

  VersionNumber current, newest;
  if (!TryParseVersion(currentVersion, current) || !TryParseVersion(*latest, newest))
    return Failed("バージョン文字列を解釈できません（現在=" + std::string(currentVersion) + ", 最新=" + *latest +
                  "）。");

  // The manifest is present here, since a null one left no version and returned above. A link that
  // is not https is passed over, not reported.
  std::string link = IsHttpsUrl(manifest->Notes) ? *manifest->Notes
                     : IsHttpsUrl(manifest->Url) ? *manifest->Url
                                                 : site.TopPage();
  const auto outcome = current < newest ? UpdateCheckOutcome::UpdateAvailable : UpdateCheckOutcome::UpToDate;
  return {outcome, latest, std::move(link), std::nullopt, false};
}

bool UpdateCheck::TryParseVersion(std::string_view text, VersionNumber& version) {
  const auto parsed = VersionNumber::Parse(text);
  version = parsed.value_or(VersionNumber{});
  return parsed.has_value();
}

bool UpdateCheck::IsHttpsUrl(std::optional<std::string_view> text) {
  if (!text) return false;
  const auto url = AbsoluteUrl::Parse(*text);
  return url && url->Scheme == "https";
}

bool UpdateCheck::IsJson(std::string_view text) { return ParseStrictJson(text).has_value(); }

}  // namespace Ruvex::UseCase::Updates
