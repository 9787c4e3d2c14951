// A store in which the window saved the mapping of a log whose header is
// Time;Roll;Nick;Yaw;Gas: each axis on its own column, nothing reversed,
// so that nothing about the mapping is warned of.
#pragma once

#include <string_view>

namespace davrinex::exporter {

inline constexpr std::string_view kShortMapping =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
    "\"roll_pos\"=dword:00000000\r\n\"nick_pos\"=dword:00000001\r\n"
    "\"yaw_pos\"=dword:00000002\r\n\"gas_pos\"=dword:00000003\r\n";

}  // namespace davrinex::exporter
