// The box shown when the main window cannot be made, with the title and
// text of the control layer (ui/application_error.h): the program then
// ends with status 1.
#pragma once

#include <exception>

namespace davrinex::qt {

// Shows the box (no owner window, the stop icon, one OK button) and waits.
void show_application_error(const std::exception& error);

}  // namespace davrinex::qt
