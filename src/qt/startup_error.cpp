#include "qt/startup_error.h"

#include <cxxabi.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "qt/cp1250.h"
#include "qt/message_box.h"

namespace davrinex::qt {

std::string error_kind(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const auto colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string application_error_text(std::string_view kind, std::string_view module,
                                   std::uint32_t address, std::string_view message) {
  char position[9];
  std::snprintf(position, sizeof position, "%08X", static_cast<unsigned>(address));
  std::string text = "Exception ";
  text.append(kind).append(" in module ").append(module).append(" at ").append(position);
  text.append(".\n").append(message);
  if (message.empty() || message.back() != '.') {
    text.push_back('.');
  }
  return text;
}

void show_application_error(const std::exception& error) {
  const std::string module =
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  // The code position: where this box is raised, in the program's lower 32
  // address bits, which is all that 8 digits can hold.
  const auto address =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
  const std::string text = application_error_text(
      error_kind(error), module.empty() ? "Davrinex" : module, address, error.what());
  CopyableMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationErrorTitle),
                         from_cp1250(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace davrinex::qt
