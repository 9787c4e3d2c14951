# Writes a C++ source that holds the bytes of one file and a function that
# returns them. Run as a script:
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DFUNCTION=<name> -P embed.cmake
# The function is declared in assets.h, in namespace davrinex::assets.
foreach(var INPUT OUTPUT FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "embed.cmake: ${INPUT} is empty")
endif()
math(EXPR size "${hex_length} / 2")
# Two hex digits per byte; sixteen bytes to a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")

get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp" "// Generated from ${name} by embed.cmake; do not edit.
#include \"assets.h\"

namespace davrinex::assets {
namespace {

constexpr std::uint8_t kBytes[${size}] = {
    ${bytes}
};

}  // namespace

std::span<const std::uint8_t> ${FUNCTION}() { return kBytes; }

}  // namespace davrinex::assets
")
# Replacing the source only when it changed keeps rebuilds to what changed.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
