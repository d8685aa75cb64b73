/*
 * Turns a font name into a loaded UiFont and remembers the answer. font() looks in the name map
 * first, then gets a file from pathFor, reuses a font already held for that path or loads it, and
 * turns to fallback() when that yields nothing. m_byPath owns the fonts, while m_byName and
 * m_fallback hold plain pointers to them.
 */
#include "platform/ui/UiFontLibrary.h"

#include <filesystem>
#include <utility>

#include "platform/content/Content.h"
#include "platform/core/Log.h"

namespace kb {
namespace {
const std::pair<const char*, const char*> kSystemFonts[] = {
    {"BebasNeue", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"},
    {"BebasNeue-Bold", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"},
    {"Inter", "/usr/share/fonts/opentype/inter/Inter-Regular.otf"},
    {"Inter-Medium", "/usr/share/fonts/opentype/inter/Inter-Medium.otf"},
    {"Inter-SemiBold", "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf"},
    {"Inter-Bold", "/usr/share/fonts/opentype/inter/Inter-Bold.otf"},
    {"Inter-Black", "/usr/share/fonts/opentype/inter/Inter-Black.otf"},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};
constexpr const char* kFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

UiFontLibrary::UiFontLibrary() = default;
UiFontLibrary::~UiFontLibrary() = default;

std::string UiFontLibrary::pathFor(std::string_view name) {
  std::error_code ec;
  // Only plain names: a name with a path separator could read files outside the content folder.
  if (name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
      !name.empty()) {
    // The .ttf is tried first, so it wins when both files exist.
    for (const char* ext : {".ttf", ".otf"}) {
      std::filesystem::path p = Content::defaultRoot() / "fonts" / (std::string(name) + ext);
      if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
  }
  // Reached only when the content folder has no such file, so a content font overrides a system
  // font of the same name. The match is exact, case included.
  for (auto& [n, path] : kSystemFonts)
    if (name == n && std::filesystem::is_regular_file(path, ec)) return path;
  return {};
}

UiFont* UiFontLibrary::fallback() {
  if (!m_fallbackTried) {
    // Set before loading, so a failed attempt is neither repeated nor logged again.
    m_fallbackTried = true;
    auto f = UiFont::load(kFallback);
    if (!f) logError("UI: no fallback font ({}); texts will not be drawn", kFallback);
    m_fallback = f.get();
    if (f) m_byPath[kFallback] = std::move(f);
  }
  return m_fallback;
}

UiFont* UiFontLibrary::font(std::string_view name) {
  if (name.empty()) name = "Inter";
  if (auto it = m_byName.find(name); it != m_byName.end()) return it->second;
  UiFont* result = nullptr;
  const std::string path = pathFor(name);
  if (!path.empty()) {
    if (auto it = m_byPath.find(path); it != m_byPath.end()) {
      result = it->second.get();
    } else if (auto f = UiFont::load(path)) {
      result = f.get();
      m_byPath[path] = std::move(f);
    }
  }
  if (!result) {
    result = fallback();
    logWarning("UI: font '{}' not found; using DejaVu Sans instead", name);
  }
  // The fallback, or even null, is stored under the name too, so a missing font costs one search
  // and one warning instead of one per call.
  m_byName.emplace(std::string(name), result);
  return result;
}

}  // namespace kb
