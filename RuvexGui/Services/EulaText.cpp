/*
 * Reads the agreement text through Qt's file layer and puts a fixed notice in its place when
 * opening or reading fails.
 */
#include "RuvexGui/Services/EulaText.h"

#include <QFile>
#include <QString>

#include "Ruvex.UseCase/ProductSite.h"

namespace Ruvex::Gui {

std::string EulaText::Load() { return LoadFrom(AssetLocation); }

std::string EulaText::LoadFrom(std::string_view location) {
  QFile file(QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size())));
  if (!file.open(QIODevice::ReadOnly)) return FallbackNotice();
  const QByteArray bytes = file.readAll();
  // readAll has no failure result of its own, so a broken read shows only in the file's error
  // state.
  if (file.error() != QFileDevice::NoError) return FallbackNotice();
  std::string text = bytes.toStdString();
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

std::string EulaText::FallbackNotice() {
  return "利用規約（EULA）を読み込めませんでした。お手数ですが、公式サイト（" +
         UseCase::ProductSite::Default().TopPage() + "）で最新の利用規約をご確認ください。";
}

}  // namespace Ruvex::Gui
