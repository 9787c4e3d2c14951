#include "qt/open_file.h"

#include <QFile>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace davrinex::qt {

std::optional<std::string> file_argument(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0') {
    return std::nullopt;
  }
  // The dialog gives full, cleaned paths; a name given relative to the
  // folder the program was started in becomes one too.
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(argv[1], error);
  if (error) {
    return std::string(argv[1]);
  }
  return full.lexically_normal().string();
}

std::optional<std::string> dropped_file(const QMimeData& data) {
  if (!data.hasUrls()) {
    return std::nullopt;
  }
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty() || !urls.constFirst().isLocalFile()) {
    return std::nullopt;
  }
  const QString path = urls.constFirst().toLocalFile();
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return QFile::encodeName(path).toStdString();
}

}  // namespace davrinex::qt
