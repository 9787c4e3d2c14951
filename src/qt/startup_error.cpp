#include "qt/startup_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdint>
#include <string>

#include "qt/cp1250.h"
#include "qt/message_box.h"
#include "ui/application_error.h"

namespace davrinex::qt {

void show_application_error(const std::exception& error) {
  const std::string module =
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  // The code position: where this box is raised, in the program's lower 32
  // address bits, which is all that 8 digits can hold.
  const auto address =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
  const std::string text = ui::application_error_text(
      ui::error_kind_name(error), module.empty() ? "Davrinex" : module, address, error.what());
  CopyableMessageBox box(QMessageBox::Critical, QString::fromLatin1(ui::kApplicationErrorTitle),
                         from_cp1250(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace davrinex::qt
