// The box shown when the main window cannot be made: the program then ends
// with status 1. Its text names the error's kind, the program file and a
// code position, then gives the message on a second line.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace davrinex::qt {

inline constexpr std::string_view kApplicationErrorTitle = "Application Error";

// The class name of the error without its namespaces, e.g. "EOutOfResources".
std::string error_kind(const std::exception& error);

// "Exception <kind> in module <module> at <8 hex digits>.\n<message>", with
// a "." after the message unless it already ends in one.
std::string application_error_text(std::string_view kind, std::string_view module,
                                   std::uint32_t address, std::string_view message);

// Shows the box (no owner window, the stop icon, one OK button) and waits.
void show_application_error(const std::exception& error);

}  // namespace davrinex::qt
