#include "qt/window_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include "qt/cp1250.h"

namespace davrinex::qt {

QString load_font_file(const QString& file) {
  const int id = QFontDatabase::addApplicationFont(file);
  if (id < 0) {
    return {};
  }
  return QFontDatabase::applicationFontFamilies(id).value(0);
}

namespace {

struct LoadedFont {
  QString family;
  int character_height = 0;  // 0: an outline font, which draws every height
};

const LoadedFont& loaded_font() {
  // The font database is the application's, so the file is loaded once
  // for the whole process however many windows ask.
  static const LoadedFont loaded = [] {
    LoadedFont font;
    font.family = load_font_file(QString::fromLatin1(kWineSansSerifFile));
    if (!font.family.isEmpty() && !QFontDatabase::isScalable(font.family)) {
      QFont probe(font.family);
      probe.setPixelSize(11);
      // A bitmap font draws its one size whatever is asked; its character
      // height (the cell less the internal leading) is its ascent.
      font.character_height = QFontMetrics(probe).ascent();
    }
    return font;
  }();
  return loaded;
}

}  // namespace

QString window_font_family() {
  return loaded_font().family;
}

int window_font_character_height() {
  return loaded_font().character_height;
}

bool drawn_in_bitmap_bold(const QFont& font) {
  const LoadedFont& loaded = loaded_font();
  return font.bold() && loaded.character_height != 0 && font.family() == loaded.family;
}

QFont to_qfont(const ui::TFont& font) {
  QString family = from_cp1250(font.Name);
  if (family == QLatin1String("MS Sans Serif")) {
    const LoadedFont& loaded = loaded_font();
    const bool fits = !loaded.family.isEmpty() &&
                      (loaded.character_height == 0 || loaded.character_height == font.Height);
    family = fits ? loaded.family : QStringLiteral("Sans Serif");
  }
  QFont result(family);
  result.setStyleHint(QFont::SansSerif);
  result.setPixelSize(font.Height);
  result.setBold(font.Bold);
  return result;
}

}  // namespace davrinex::qt
