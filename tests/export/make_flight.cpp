// A synthetic flight video, as the motion tests make them, for a look by
// hand: the radio example's sticks flown in rate mode 7.35 s into the log
// and 0.4 % fast. The README's sync report picture is made from it:
//   make_flight examples/flight-radio.csv flight.mp4
#include <cstdio>
#include <exception>

#include "motion_fixture.h"

int main(int argc, char** argv) {
  using namespace davrinex::exporter;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_flight RADIO.csv OUT.mp4\n");
    return 1;
  }
  try {
    testing::FlightRecipe recipe;
    recipe.sticks = testing::radio_example_sticks(argv[1]);
    recipe.seconds = 40;
    testing::render_flight(argv[2], recipe);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_flight: %s\n", failure.what());
    return 2;
  }
  return 0;
}
