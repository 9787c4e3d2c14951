// The fonts of the window. The layout asks for "MS Sans Serif" at a
// character height of 11 pixels; Debian's fonts-wine ships a free font of
// that name outside the fontconfig path, so the one file is loaded into the
// application. Where it is absent, a sans-serif of the same pixel size
// stands in.
#pragma once

#include <QFont>
#include <QString>

#include "ui/controls.h"

namespace davrinex::qt {

inline constexpr const char* kWineSansSerifFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

// Loads `file` into the application's fonts; gives its family, or an empty
// string when the file is missing or not a font.
QString load_font_file(const QString& file);

// The family loaded from kWineSansSerifFile (loaded on the first call), or
// an empty string when it could not be loaded.
QString window_font_family();

// The one character height that the loaded family draws when the file holds
// bitmaps of a single usable size; 0 for an outline font or none loaded.
int window_font_character_height();

// The Qt font for a control's font: family, pixel height and weight. Heights
// that the loaded bitmaps do not have come from the sans-serif stand-in, so
// that no text is drawn smaller than asked.
QFont to_qfont(const ui::TFont& font);

// True for a bold font in the loaded bitmap family, which has no bold face
// of its own and must be drawn bold by striking it twice.
bool drawn_in_bitmap_bold(const QFont& font);

}  // namespace davrinex::qt
