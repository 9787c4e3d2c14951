#include "win32/font_cache.h"

namespace davrinex::win32 {

FontCache::~FontCache() {
  for (const auto& [layer_font, handle] : fonts_) {
    DeleteObject(handle);
  }
}

HFONT FontCache::handle(const ui::TFont& layer_font) {
  for (const auto& [known, handle] : fonts_) {
    if (known == layer_font) {
      return handle;
    }
  }
  // A negative height asks for the character height, without the internal
  // leading: 11 pixels is 8 points at 96 pixels per inch.
  HFONT handle =
      CreateFontA(-layer_font.Height, 0, 0, 0, layer_font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                  FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  DEFAULT_PITCH | FF_DONTCARE, layer_font.Name.c_str());
  fonts_.emplace_back(layer_font, handle);
  return handle;
}

}  // namespace davrinex::win32
