// The box shown when the main window cannot be made, after which the
// program ends with status 1: its title and its text, which names the
// error's kind, the program file and a code position, then gives the
// message on a second line. Showing it is the binding's job.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace davrinex::ui {

inline constexpr std::string_view kApplicationErrorTitle = "Application Error";

// The class name of the error without its namespaces, e.g. "EOutOfResources".
std::string error_kind_name(const std::exception& error);

// "Exception <kind> in module <module> at <8 hex digits>.\n<message>", with
// a "." after the message unless it already ends in one. The position is
// the code address's lower 32 bits, which is all that 8 digits can hold.
std::string application_error_text(std::string_view kind, std::string_view module,
                                   std::uint32_t address, std::string_view message);

}  // namespace davrinex::ui
