// The pictures stored with the program: compiled into the binary, never
// read from a path at run time.
#pragma once

#include <cstdint>
#include <span>

namespace davrinex::assets {

// assets/transmitter.bmp: the 640 x 222, 24-bit background of the stick view.
std::span<const std::uint8_t> transmitter_bmp();
// assets/davrinex.ico: the program's 32 x 32, 16-colour icon.
std::span<const std::uint8_t> davrinex_ico();

}  // namespace davrinex::assets
