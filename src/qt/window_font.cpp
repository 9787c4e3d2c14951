#include "qt/window_font.h"

#include <QFontDatabase>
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

QString window_font_family() {
  // The font database is the application's, so the file is loaded once
  // for the whole process however many windows ask.
  static const QString family = load_font_file(QString::fromLatin1(kWineSansSerifFile));
  return family;
}

QFont to_qfont(const ui::TFont& font) {
  QString family = from_cp1250(font.Name);
  if (family == QLatin1String("MS Sans Serif")) {
    const QString loaded = window_font_family();
    family = loaded.isEmpty() ? QStringLiteral("Sans Serif") : loaded;
  }
  QFont result(family);
  result.setStyleHint(QFont::SansSerif);
  result.setPixelSize(font.Height);
  result.setBold(font.Bold);
  return result;
}

}  // namespace davrinex::qt
