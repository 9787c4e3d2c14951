// Start-up and exit: the application titled "Davrinex", the main window made
// from its layout with the playback timer armed, then the message loop
// until the window is closed. A file named as the first argument is opened
// once the window shows, as if it had been chosen in the file dialog. A
// window that cannot be made ends the program after the "Application
// Error" box, with status 1. `Davrinex --version` prints the program's name
// and version instead and ends, before Qt starts: it needs no display.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "platform/file_registry.h"
#include "qt/form_window.h"
#include "qt/open_file.h"
#include "qt/qt_platform.h"
#include "qt/startup_error.h"
#include "ui/controls.h"

namespace {

// Notices of the settings store that are no errors, such as a damaged file
// moved aside. They come in the file system's encoding.
void show_notice(const std::string& message) {
  QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Davrinex"),
                           QString::fromLocal8Bit(message));
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace davrinex;

  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::cout << "Davrinex " DAVRINEX_VERSION "\n";
    return 0;
  }

  QApplication qt_application(argc, argv);
  // Not the display name: Qt would append it to every window caption.
  QApplication::setApplicationName(QStringLiteral("Davrinex"));
  QGuiApplication::setDesktopFileName(QStringLiteral("davrinex"));

  qt::QtPlatform qt_platform;
  ui::TApplication application(qt_platform);
  application.SetTitle("Davrinex");
  ReadDecimalSeparator();

  // A notice box is modal like the error box: no file is taken while it is
  // open.
  platform::FileRegistry registry(platform::default_store_path(),
                                  [&application](const std::string& message) {
                                    application.RunModal([&] { show_notice(message); });
                                  });

  // The form outlives its window: the window's widgets detach from the
  // controls when they go.
  std::unique_ptr<TForm1> form;
  std::unique_ptr<qt::FormWindow> window;
  try {
    form = std::make_unique<TForm1>(application, registry);
    window = std::make_unique<qt::FormWindow>(*form);
  } catch (const std::exception& error) {
    window.reset();
    form.reset();
    qt::show_application_error(error);
    return 1;
  }
  qt_platform.set_owner(window.get());
  window->set_on_locale_change([] { ReadDecimalSeparator(); });

  window->show();
  // QApplication has taken its own options out of the arguments by now.
  if (const std::optional<std::string> file = qt::file_argument(argc, argv)) {
    QTimer::singleShot(0, window.get(), [&form, name = *file] { form->UserOpenFile(name); });
  }
  QApplication::exec();
  return 0;
}
