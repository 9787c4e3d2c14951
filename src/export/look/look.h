// How an overlay looks: the style, its layout, its sticks options and its
// background, as the options ask for them.
#pragma once

#include "export/core/options.h"

namespace davrinex::exporter {

// How a look is drawn: the style, its layout and its sticks options.
struct Look {
  Style style = Style::window;
  Layout layout = Layout::mode2;
  SticksLook sticks;
  Background background;
};

// The look the options ask for.
inline Look look_of(const Options& options) {
  return {options.style, options.layout, options.sticks, options.background};
}

}  // namespace davrinex::exporter
