#pragma once
// Fonts by name. Look-up order: content/fonts/<name>.ttf or .otf, then the system fonts the game uses
// (Bebas Neue for titles and numbers, Inter for body text), then DejaVu Sans as the fallback.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UiFont.h"

namespace kb {

class UiFontLibrary {
 public:
  UiFontLibrary();
  ~UiFontLibrary();

  /// The font named `name` ("BebasNeue", "Inter", "Inter-Bold", ...; empty means "Inter"). A name that
  /// cannot be found falls back to DejaVu Sans with one log line per name. nullptr only when no font at
  /// all can be read (logged once).
  UiFont* font(std::string_view name);
  /// The file a name resolves to (empty when none exists), before fallback.
  static std::string pathFor(std::string_view name);

 private:
  UiFont* fallback();
  std::map<std::string, UiFont*, std::less<>> m_byName;
  std::map<std::string, std::unique_ptr<UiFont>, std::less<>> m_byPath;
  bool m_fallbackTried = false;
  UiFont* m_fallback = nullptr;
};

}  // namespace kb
