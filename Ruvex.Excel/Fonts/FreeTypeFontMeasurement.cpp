/*
 * Finds font files through fontconfig and measures text with the faces FreeType loads from them.
 * Open checks the size, has MatchFaceFiles turn the family into a list of files in order of
 * preference, and hands that list to a FreeTypeMeasuringFont. TextWidth looks characters up along
 * the list, and FaceAt opens a face when it is first needed. Matching runs under one process-wide
 * lock, while a measuring font owns its FreeType library and faces.
 */
#include "Ruvex.Excel/Fonts/FreeTypeFontMeasurement.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Excel {
namespace {

// Enough of fontconfig's fallback list for the scripts a legend is written in.
constexpr std::size_t kMaxFallbackFaces = 24;
constexpr double kMaxPixelSize = 4096;

struct FaceFile {
  std::string Path;
  int Index = 0;
};

// fontconfig's configuration is process-wide; one caller at a time asks it.
std::mutex& FontconfigLock() {
  static std::mutex lock;
  return lock;
}

// fontconfig keeps its configuration and caches until FcFini; released at
// exit, when no measurement runs any more.
void InitialiseFontconfig() {
  // The lambda runs once per process and its result is kept, so after a failed FcInit later calls
  // throw too, without trying again.
  static const bool initialised = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (!initialised) throw std::runtime_error("fontconfig could not be initialised");
}

std::vector<FaceFile> MatchFaceFiles(std::string_view family, bool bold) {
  std::lock_guard guard(FontconfigLock());
  InitialiseFontconfig();
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) throw std::bad_alloc();
  const std::string name(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions must come before the sort: they apply the configured aliases and then fill
  // in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcTrue drops fonts that add no characters to those before them, so the limited places go to
  // faces that widen the coverage.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  std::vector<FaceFile> files;
  if (set) {
    for (int i = 0; i < set->nfont && files.size() < kMaxFallbackFaces; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      // The file string belongs to a pattern in the set, so it is copied before the set is
      // destroyed.
      files.push_back({reinterpret_cast<const char*>(file), index});
    }
    FcFontSetDestroy(set);
  }
  if (files.empty()) throw std::runtime_error("no typeface is installed");
  return files;
}

class FreeTypeMeasuringFont final : public MeasuringFont {
 public:
  // files_ is declared before the two lists, so it already holds the moved files when they take
  // its size.
  FreeTypeMeasuringFont(std::vector<FaceFile> files, double pixelSize)
      : files_(std::move(files)), faces_(files_.size(), nullptr), tried_(files_.size(), false), size_(pixelSize) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType could not be initialised");
    // The destructor does not run for a constructor that throws, so the library is released here.
    if (!FaceAt(0)) {
      FT_Done_FreeType(library_);
      throw std::runtime_error("the matched typeface cannot be opened: " + files_[0].Path);
    }
  }
  ~FreeTypeMeasuringFont() override {
    for (FT_Face face : faces_)
      if (face) FT_Done_Face(face);
    FT_Done_FreeType(library_);
  }
  FreeTypeMeasuringFont(const FreeTypeMeasuringFont&) = delete;
  FreeTypeMeasuringFont& operator=(const FreeTypeMeasuringFont&) = delete;

  double TextWidth(std::string_view text) const override {
    long width = 0;  // 26.6 fixed point
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t cp = Core::Text::DecodeNext(text, pos);
      if (cp < 0x20) continue;
      FT_Face face = nullptr;
      FT_UInt glyph = 0;
      // Glyph 0 means that the face lacks the character; the search ends at the first face that
      // has it, leaving later files unopened.
      for (std::size_t i = 0; i < files_.size() && glyph == 0; ++i) {
        FT_Face candidate = FaceAt(i);
        if (!candidate) continue;
        glyph = FT_Get_Char_Index(candidate, cp);
        if (glyph != 0) face = candidate;
      }
      if (!face) face = FaceAt(0);  // the missing-glyph box of the first typeface
      if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) continue;
      width += face->glyph->advance.x;
    }
    // 64 units make a pixel: a sum of 448 gives 7.
    return static_cast<double>(width) / 64.0;
  }

 private:
  // The file is marked as tried before it is opened, so one that fails is not opened again for
  // later characters. These caches change inside const calls without a lock, so a font object
  // belongs to one thread at a time.
  FT_Face FaceAt(std::size_t i) const {
    if (tried_[i]) return faces_[i];
    tried_[i] = true;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, files_[i].Path.c_str(), files_[i].Index, &face) != 0) return nullptr;
    // At 72 dpi a point equals a pixel, so 15 pixels are passed as 15 x 64 = 960.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size_ * 64)), 72, 72) != 0) {
      FT_Done_Face(face);  // a bitmap-only face without this size
      return nullptr;
    }
    faces_[i] = face;
    return face;
  }

  std::vector<FaceFile> files_;
  mutable std::vector<FT_Face> faces_;
  mutable std::vector<bool> tried_;
  double size_;
  FT_Library library_ = nullptr;
};

}  // namespace

std::unique_ptr<MeasuringFont> FreeTypeFontMeasurement::Open(std::string_view family, bool bold,
                                                             double pixelSize) const {
  // Written as a negation so that NaN is refused as well.
  if (!(pixelSize > 0 && pixelSize <= kMaxPixelSize))
    throw Core::Common::ArgumentOutOfRangeException("pixelSize", "must lie above 0 and at most 4096");
  return std::make_unique<FreeTypeMeasuringFont>(MatchFaceFiles(family, bold), pixelSize);
}

const FontMeasurement& FontMeasurement::System() {
  static const FreeTypeFontMeasurement service;
  return service;
}

}  // namespace Ruvex::Excel
