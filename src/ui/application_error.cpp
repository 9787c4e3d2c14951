#include "ui/application_error.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace davrinex::ui {

std::string error_kind_name(const std::exception& error) {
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

}  // namespace davrinex::ui
