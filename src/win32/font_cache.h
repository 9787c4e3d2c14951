// The GDI fonts of the layer's fonts: one handle per ui::TFont, made at its
// first use and deleted with the cache. The form window keeps one for
// itself and hands it to its controls' views (native_control.h), which set
// their fonts from it.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "ui/controls.h"

namespace davrinex::win32 {

class FontCache {
 public:
  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The handle for `layer_font`, made at its first use.
  HFONT handle(const ui::TFont& layer_font);

 private:
  std::vector<std::pair<ui::TFont, HFONT>> fonts_;
};

}  // namespace davrinex::win32
