/*
 * Draws one opaque report picture that shows how well a video's measured motion fits the motion
 * modelled from a log's sticks. draw_sync_report paints a white cairo surface, writes the title
 * and verdict, has four painters fill fixed panels (motion strips, agreement curve, drift, stills)
 * and then copies the surface out as R, G, B, A bytes. The painters share one cairo context, so
 * each one undoes its clips and transforms before the next draws. Values reach pixels through
 * Scale, and sync_report_layout and agreement_x give callers the same boxes and mapping that the
 * painters use.
 */
#include "export/look/sync_report.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace davrinex::exporter {
namespace {

constexpr double kWidth = kSyncReportSize.width;
// Room for the axes' numbers and names around each plot.
constexpr double kPlotLeft = 64;
constexpr double kPlotRight = 18;
constexpr double kPlotTop = 46;
// Must hold the tick numbers, whose baseline is 15 pixels under the plot, and the axis's name at
// 33.
constexpr double kPlotBottom = 44;

// Components run from 0 to 1 as cairo takes them, unlike the 0 to 255 of Rgb.
struct Colour {
  double r, g, b;
};
constexpr Colour kInk{0.13, 0.13, 0.13};
constexpr Colour kGrid{0.88, 0.88, 0.88};
constexpr Colour kMeasured{0.12, 0.42, 0.71};
constexpr Colour kModel{0.97, 0.50, 0.05};
constexpr Colour kThreshold{0.17, 0.56, 0.17};

Colour colour_of(Rgb c) {
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

// The panels: their outer boxes, each plot within its own.
constexpr ReportBox kMotionPanel{0, 70, kWidth, 300};
// The rows are placed by hand: the motion ends at 370, this row runs from 380 to 680 and the
// stills from 690 to 1430. A change to one panel's height means moving those below it.
constexpr ReportBox kAgreementPanel{0, 380, kWidth / 2, 300};
constexpr ReportBox kDriftPanel{kWidth / 2, 380, kWidth / 2, 300};
constexpr ReportBox kStillsPanel{0, 690, kWidth, 740};

// Takes the margins off a panel. The motion panel, 300 high from 70, gives a plot from 116 that is
// 300 - 46 - 44 = 210 high.
ReportBox plot_in(ReportBox panel) {
  return {panel.left + kPlotLeft, panel.top + kPlotTop, panel.width - kPlotLeft - kPlotRight,
          panel.height - kPlotTop - kPlotBottom};
}

// snprintf cuts the text at 47 characters, so a huge value is shortened and cannot overrun the
// buffer.
std::string fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

using Cairo = std::unique_ptr<cairo_t, void (*)(cairo_t*)>;
using CairoSurface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

void set(cairo_t* cr, Colour c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

enum class Weight { normal, bold };
enum class Anchor { left, centre, right };

// y is the baseline, not the top of the letters. The font and size stay selected on the context
// afterwards, which legend relies on to measure the same words.
void text(cairo_t* cr, const std::string& words, double x, double y, double size, Colour colour,
          Anchor anchor = Anchor::left, Weight weight = Weight::normal) {
  cairo_select_font_face(
      cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
      weight == Weight::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, words.c_str(), &extents);
  // The advance can only be asked for once the font and size are set, so the shift is worked out
  // here and not by the callers.
  const double shift = anchor == Anchor::left     ? 0
                       : anchor == Anchor::centre ? extents.x_advance / 2
                                                  : extents.x_advance;
  set(cr, colour);
  cairo_move_to(cr, x - shift, y);
  cairo_show_text(cr, words.c_str());
}

// Text turned a quarter anticlockwise, centred on (x, y): an axis's name.
void upright_text(cairo_t* cr, const std::string& words, double x, double y, double size) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // With y running downwards a positive angle turns clockwise, hence the minus; acos(-1) is pi.
  cairo_rotate(cr, -std::acos(-1.0) / 2);
  text(cr, words, 0, 0, size, kInk, Anchor::centre);
  cairo_restore(cr);
}

// A span of values, and the plot's pixels it maps to.
struct Scale {
  double from = 0;
  double to = 1;
  double pixel_from = 0;
  double pixel_to = 1;
  // Linear and not clamped, so a value outside the span lands outside the plot. pixel_from may be
  // the larger end, as on the y axes, where values grow upwards. An empty span maps everything to
  // the middle instead of dividing by zero.
  double at(double value) const {
    const double span = to - from;
    return pixel_from + (span == 0 ? 0.5 : (value - from) / span) * (pixel_to - pixel_from);
  }
};

// Round steps (1, 2 or 5 times a power of ten) for about `count` ticks.
double tick_step(double span, double count) {
  // Written as a negation so that a span that is not a number also ends here, along with zero and
  // negative ones. The step is then 1, which keeps the callers' tick loops moving forward.
  if (!(span > 0)) {
    return 1;
  }
  const double rough = span / count;
  // For a span of 60 and 8 ticks, rough is 7.5 and power is 1; 1, 2 and 5 are all too small, so
  // the step becomes 10. A span of 30 gives rough 3.75 and a step of 5.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) {
      return m * power;
    }
  }
  return 10 * power;
}

// The decimals needed to tell neighbouring ticks apart: 0.5 needs 1 and 0.05 needs 2. The 1e-9
// keeps a logarithm that comes out a hair above a whole number, as it may for 0.01, from adding a
// digit.
int decimals_of(double step) {
  return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// The frame of a plot: its grid, its ticks' numbers on both axes and the
// axes' names.
void axes(cairo_t* cr, ReportBox plot, const Scale& x, const Scale& y, const std::string& x_name,
          const std::string& y_name) {
  cairo_set_line_width(cr, 1);
  const double x_step = tick_step(x.to - x.from, 8);
  const double y_step = tick_step(y.to - y.from, 5);
  // Starts at the first multiple of the step inside the span. Adding steps gathers rounding
  // errors, so the 1e-9 lets a last tick that lies exactly on the end still be drawn.
  for (double v = std::ceil(x.from / x_step) * x_step; v <= x.to + 1e-9; v += x_step) {
    // A line one pixel wide is sharp only when it runs through pixel centres, hence the half.
    const double px = std::round(x.at(v)) + 0.5;
    set(cr, kGrid);
    cairo_move_to(cr, px, plot.top);
    cairo_line_to(cr, px, plot.bottom());
    cairo_stroke(cr);
    // A tick meant to be zero may come out as a tiny negative number, which would print as "-0";
    // anything within half a step of zero is written as 0.
    text(cr, fixed(std::abs(v) < x_step / 2 ? 0 : v, decimals_of(x_step)), px, plot.bottom() + 15,
         11, kInk, Anchor::centre);
  }
  for (double v = std::ceil(y.from / y_step) * y_step; v <= y.to + 1e-9; v += y_step) {
    const double py = std::round(y.at(v)) + 0.5;
    set(cr, kGrid);
    cairo_move_to(cr, plot.left, py);
    cairo_line_to(cr, plot.right(), py);
    cairo_stroke(cr);
    text(cr, fixed(std::abs(v) < y_step / 2 ? 0 : v, decimals_of(y_step)), plot.left - 5, py + 4,
         11, kInk, Anchor::right);
  }
  set(cr, kInk);
  cairo_rectangle(cr, plot.left + 0.5, plot.top + 0.5, plot.width - 1, plot.height - 1);
  cairo_stroke(cr);
  text(cr, x_name, plot.left + plot.width / 2, plot.bottom() + 33, 12, kInk, Anchor::centre);
  upright_text(cr, y_name, plot.left - 46, plot.top + plot.height / 2, 12);
}

void panel_title(cairo_t* cr, ReportBox panel, const std::string& title) {
  text(cr, title, panel.left + 14, panel.top + 20, 14, kInk, Anchor::left, Weight::bold);
}

// A short line of the colour and its name, for a legend, from (x, y): the
// x after it.
double legend(cairo_t* cr, double x, double y, Colour colour, const std::string& name,
              bool dot = false) {
  set(cr, colour);
  if (dot) {
    // The dot is centred where the line sample would be, 9 pixels into its 18, so both kinds of
    // entry line up.
    cairo_arc(cr, x + 9, y - 4, 3.5, 0, 2 * std::acos(-1.0));
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, x, y - 4);
    cairo_line_to(cr, x + 18, y - 4);
    cairo_stroke(cr);
  }
  text(cr, name, x + 24, y, 12, kInk);
  cairo_text_extents_t extents;
  // Measures with the font that the text call above has just set, so it must stay after it.
  cairo_text_extents(cr, name.c_str(), &extents);
  // The name starts 24 pixels in, and 18 more are left before the next entry.
  return x + 24 + extents.x_advance + 18;
}

// A series through the plot, broken where a value is not a number.
void polyline(cairo_t* cr, const std::vector<double>& xs, const std::vector<double>& ys,
              const Scale& x, const Scale& y, Colour colour, double width) {
  set(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  bool drawing = false;
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    // Only ys may hold gaps. The next finite value starts a new stretch with a move, so nothing
    // bridges the gap, and a lone value between two gaps leaves no mark.
    if (!std::isfinite(ys[i])) {
      drawing = false;
      continue;
    }
    // Values beyond the scale run flat along the plot's edge. The x positions are not held in this
    // way, so callers clip to the plot.
    const double py = y.at(std::clamp(ys[i], y.from, y.to));
    if (drawing) {
      cairo_line_to(cr, x.at(xs[i]), py);
    } else {
      cairo_move_to(cr, x.at(xs[i]), py);
      drawing = true;
    }
  }
  cairo_stroke(cr);
}

void nothing_to_show(cairo_t* cr, ReportBox plot, const std::string& why) {
  set(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, plot.left + 0.5, plot.top + 0.5, plot.width - 1, plot.height - 1);
  cairo_stroke(cr);
  text(cr, why, plot.left + plot.width / 2, plot.top + plot.height / 2, 13, kInk, Anchor::centre);
}

// (a) Each axis a strip of its own, the same time axis under all.
void draw_motion(cairo_t* cr, const SyncEvidence& evidence) {
  const ReportBox plot = plot_in(kMotionPanel);
  panel_title(cr, kMotionPanel,
              "(a) The camera's motion and the sticks' model at the chosen offset");
  // The first axis stands for all of them: its times set the span of every strip, and its
  // emptiness decides whether there is anything to draw. Past this check there is at least one
  // strip to divide by.
  if (evidence.axes.empty() || evidence.axes.front().video_s.empty()) {
    nothing_to_show(cr, plot, "no motion measured");
    return;
  }
  const double x_right = legend(cr, kMotionPanel.left + 560, kMotionPanel.top + 20, kMeasured,
                                "measured in the picture");
  legend(cr, x_right, kMotionPanel.top + 20, kModel, "the sticks' model");
  const Scale x{evidence.axes.front().video_s.front(), evidence.axes.front().video_s.back(),
                plot.left, plot.right()};
  const auto strips = static_cast<double>(evidence.axes.size());
  const double gap = 6;
  // The gaps lie only between strips: three axes in the plot's 210 pixels leave (210 - 12) / 3 =
  // 66 for each.
  const double strip_height = (plot.height - gap * (strips - 1)) / strips;
  const double x_step = tick_step(x.to - x.from, 12);
  for (std::size_t s = 0; s < evidence.axes.size(); ++s) {
    const EvidenceAxis& axis = evidence.axes[s];
    const ReportBox strip{plot.left, plot.top + static_cast<double>(s) * (strip_height + gap),
                          plot.width, strip_height};
    // Each series has a unit root mean square: three of it covers nearly
    // all of a flight.
    const Scale y{-3.5, 3.5, strip.bottom(), strip.top};
    cairo_set_line_width(cr, 1);
    for (double v = std::ceil(x.from / x_step) * x_step; v <= x.to + 1e-9; v += x_step) {
      const double px = std::round(x.at(v)) + 0.5;
      set(cr, kGrid);
      cairo_move_to(cr, px, strip.top);
      cairo_line_to(cr, px, strip.bottom());
      cairo_stroke(cr);
      // The grid runs through every strip, but the times are written under the last one alone.
      if (s + 1 == evidence.axes.size()) {
        text(cr, fixed(v, decimals_of(x_step)), px, strip.bottom() + 15, 11, kInk, Anchor::centre);
      }
    }
    set(cr, kGrid);
    cairo_move_to(cr, strip.left, std::round(y.at(0)) + 0.5);
    cairo_line_to(cr, strip.right(), std::round(y.at(0)) + 0.5);
    cairo_stroke(cr);
    // The clip keeps lines inside their strip; it is lifted before the frame and the name, which
    // stands outside on the left.
    cairo_save(cr);
    cairo_rectangle(cr, strip.left, strip.top, strip.width, strip.height);
    cairo_clip(cr);
    // The model goes first and is wider, so it still shows on both sides where the measured line
    // covers it.
    polyline(cr, axis.video_s, axis.model, x, y, kModel, 1.4);
    polyline(cr, axis.video_s, axis.measured, x, y, kMeasured, 1.1);
    cairo_restore(cr);
    set(cr, kInk);
    cairo_rectangle(cr, strip.left + 0.5, strip.top + 0.5, strip.width - 1, strip.height - 1);
    cairo_stroke(cr);
    text(cr, axis.name, strip.left - 8, strip.top + strip.height / 2 + 5, 13, kInk, Anchor::right,
         Weight::bold);
  }
  text(cr,
       "the video's time (s); each series' change over 0.1 s, scaled to a unit root mean square",
       plot.left + plot.width / 2, plot.bottom() + 33, 12, kInk, Anchor::centre);
}

// Used by draw_agreement and by agreement_x alike, so a marker's place and the curve under it
// cannot drift apart. With no offsets it falls back to a span of 0 to 1.
Scale agreement_scale(const SyncEvidence& evidence, ReportBox plot) {
  if (evidence.offsets_s.empty()) {
    return {0, 1, plot.left, plot.right()};
  }
  return {evidence.offsets_s.front(), evidence.offsets_s.back(), plot.left, plot.right()};
}

// A marker across the plot at an offset, with its label at the top.
void marker(cairo_t* cr, ReportBox plot, double px, Colour colour, double width,
            const std::string& label, Anchor anchor, double label_y) {
  set(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, std::round(px) + 0.5, plot.top);
  cairo_line_to(cr, std::round(px) + 0.5, plot.bottom());
  cairo_stroke(cr);
  // Keeps the label 5 pixels clear of the line, on the side it extends to.
  const double shift = anchor == Anchor::left ? 5 : anchor == Anchor::right ? -5 : 0;
  text(cr, label, px + shift, label_y, 12, colour, anchor, Weight::bold);
}

// (b) The agreement, the two peaks and the height the threshold asks of
// the chosen one (the next peak's times the threshold).
void draw_agreement(cairo_t* cr, const SyncEvidence& evidence) {
  const ReportBox plot = plot_in(kAgreementPanel);
  panel_title(cr, kAgreementPanel, "(b) The agreement against the offset searched");
  if (evidence.scores.empty()) {
    nothing_to_show(cr, plot, "nothing matched");
    return;
  }
  const Scale x = agreement_scale(evidence, plot);
  double top = *std::max_element(evidence.scores.begin(), evidence.scores.end());
  if (evidence.next) {
    // The height asked for counts too, so the dashed line stays in the plot even when no score
    // reaches it. A next peak of 0.2 with a threshold of 1.5 asks for 0.3, and the scale then ends
    // at 0.375 or higher.
    top = std::max(top, evidence.next->score * evidence.threshold);
  }
  // The floor of 0.05 keeps the scale from collapsing when all scores are zero.
  const Scale y{0, std::max(0.05, top * 1.25), plot.bottom(), plot.top};
  axes(cr, plot, x, y, "offset: the log's time at the video's first frame (s)",
       "agreement (mean |correlation|)");
  cairo_save(cr);
  cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
  cairo_clip(cr);
  if (evidence.next && evidence.threshold > 0) {
    // Above this the chosen peak is clear enough for a sync.
    const double needed = y.at(evidence.next->score * evidence.threshold);
    set(cr, kThreshold);
    cairo_set_line_width(cr, 1.5);
    const double dashes[] = {6, 4};
    // The dashes stay set on the context until cleared, so they are taken off again below, before
    // the curve is stroked.
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, plot.left, std::round(needed) + 0.5);
    cairo_line_to(cr, plot.right(), std::round(needed) + 0.5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    text(cr, "needed for a sync: " + fixed(evidence.threshold, 2) + " x the next peak",
         plot.left + 6, needed - 5, 11, kThreshold);
  }
  polyline(cr, evidence.offsets_s, evidence.scores, x, y, kMeasured, 1.2);
  // The markers come after the clip is lifted, so that a label or dot at the plot's edge is not
  // cut.
  cairo_restore(cr);
  const double label_y = plot.top + 15;
  if (evidence.next) {
    const double px = agreement_x(evidence, evidence.next->offset_s);
    const bool right_of_chosen =
        !evidence.chosen || evidence.next->offset_s > evidence.chosen->offset_s;
    // Written 16 pixels below the chosen peak's label, so the two stay legible when the peaks are
    // close together.
    marker(cr, plot, px, colour_of(kNextColour), 1.5,
           "next peak " + fixed(evidence.next->offset_s, 2) + " s",
           right_of_chosen ? Anchor::left : Anchor::right, label_y + 16);
    set(cr, colour_of(kNextColour));
    cairo_arc(cr, px, y.at(evidence.next->score), 4, 0, 2 * std::acos(-1.0));
    cairo_fill(cr);
  }
  if (evidence.chosen) {
    const double px = agreement_x(evidence, evidence.chosen->offset_s);
    // Its label away from the next peak's, unless the plot's edge is
    // nearer.
    const bool next_right = evidence.next && evidence.next->offset_s > evidence.chosen->offset_s;
    const bool room_left = px - plot.left > 150;
    const bool room_right = plot.right() - px > 150;
    // To the left only with more than 150 pixels there, and then only if the next peak is on the
    // right or the right side is short of room. When neither side has room the label goes right.
    const bool label_left = room_left && (next_right || !room_right);
    marker(cr, plot, px, colour_of(kChosenColour), 2,
           "chosen " + fixed(evidence.chosen->offset_s, 3) + " s",
           label_left ? Anchor::right : Anchor::left, label_y);
    set(cr, colour_of(kChosenColour));
    cairo_arc(cr, px, y.at(evidence.chosen->score), 5, 0, 2 * std::acos(-1.0));
    cairo_fill(cr);
  }
  const std::string verdict = "confidence " + fixed(evidence.confidence, 2) + " (at least " +
                              fixed(evidence.threshold, 2) + ")";
  // On a white ground: the curve runs under it.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // Face, weight and size must match the text call below, or the white ground will not fit the
  // words.
  cairo_set_font_size(cr, 13);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, verdict.c_str(), &extents);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The words end 8 pixels from the plot's right side and the ground 4 pixels from it, which
  // leaves 6 pixels of white before the words and 4 after them.
  cairo_rectangle(cr, plot.right() - 14 - extents.x_advance, plot.bottom() - 26,
                  extents.x_advance + 10, 21);
  cairo_fill(cr);
  text(cr, verdict, plot.right() - 8, plot.bottom() - 10, 13,
       evidence.confidence >= evidence.threshold ? kThreshold : colour_of(kChosenColour),
       Anchor::right, Weight::bold);
}

// (c) The windows' offsets less the chosen one, and the drift line.
void draw_drift(cairo_t* cr, const SyncEvidence& evidence) {
  const ReportBox plot = plot_in(kDriftPanel);
  panel_title(cr, kDriftPanel, "(c) The drift: the windows' offsets along the flight");
  double length = 0;
  if (!evidence.axes.empty() && !evidence.axes.front().video_s.empty()) {
    length = evidence.axes.front().video_s.back();
  }
  // A window may lie beyond the last motion sample, or there may be no samples at all; the time
  // axis is stretched to take it in.
  for (double t : evidence.window_video_s) {
    length = std::max(length, t);
  }
  if (length <= 0) {
    nothing_to_show(cr, plot, "no motion measured");
    return;
  }
  const auto off_line_ms = [&](double offset) { return (offset - evidence.line_offset_s) * 1000; };
  // The line starts at 0 ms and gains the rate's excess over 1 for each second: a rate of 1.0001
  // over 300 s ends at 30 ms.
  const double line_end_ms = (evidence.line_rate - 1) * length * 1000;
  // At least 20 ms either way, so that tiny deviations are not blown up to fill the plot. The
  // scale is symmetric about zero, with a quarter to spare.
  double reach = std::max(20.0, std::abs(line_end_ms));
  for (std::size_t w = 0; w < evidence.window_video_s.size(); ++w) {
    // window_offset_s is read with window_video_s's index, so it must have an entry for each
    // window.
    reach = std::max(reach, std::abs(off_line_ms(evidence.window_offset_s[w])));
  }
  const Scale x{0, length, plot.left, plot.right()};
  const Scale y{-reach * 1.25, reach * 1.25, plot.bottom(), plot.top};
  axes(cr, plot, x, y, "the video's time (s)", "offset less the chosen (ms)");
  // The minus comes from the number itself but the plus has to be added: a rate of 1.0001 reads
  // "drift +0.010 %".
  const std::string drift = "drift " + std::string(evidence.line_rate >= 1 ? "+" : "") +
                            fixed((evidence.line_rate - 1) * 100, 3) + " %";
  const double after =
      legend(cr, kDriftPanel.left + 64, plot.top + 18, kModel, "the line: " + drift);
  legend(cr, after, plot.top + 18, kMeasured,
         std::to_string(evidence.window_video_s.size()) + " windows", true);
  cairo_save(cr);
  cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
  cairo_clip(cr);
  polyline(cr, {0, length}, {0, line_end_ms}, x, y, kModel, 2);
  set(cr, kMeasured);
  for (std::size_t w = 0; w < evidence.window_video_s.size(); ++w) {
    cairo_arc(cr, x.at(evidence.window_video_s[w]), y.at(off_line_ms(evidence.window_offset_s[w])),
              4.5, 0, 2 * std::acos(-1.0));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  if (evidence.window_video_s.empty()) {
    text(cr, "no window matched clearly: the line is the sync's offset and rate alone",
         plot.left + plot.width / 2, plot.bottom() - 12, 11, kInk, Anchor::centre);
  }
}

// An opaque frame as a cairo surface of its own.
CairoSurface surface_of(const RgbaFrame& frame) {
  // Copies the pixels, so the surface does not depend on the frame's lifetime. The alpha byte is
  // dropped, as RGB24 has no use for it.
  const FrameSize size = frame.size();
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height),
                       cairo_surface_destroy);
  // Cairo asks for a flush before its pixels are touched directly, and for mark_dirty after they
  // were changed.
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  // Cairo chooses the row length, so rows are found by its stride and not by width times 4.
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int row = 0; row < size.height; ++row) {
    const std::uint8_t* in = frame.data() + static_cast<std::size_t>(row) * frame.stride();
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    for (int col = 0; col < size.width; ++col, in += 4) {
      // Built as a whole word, so it holds for either byte order: bytes 0x10, 0x20, 0x30 become
      // 0x102030.
      out[col] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// (d) The frames side by side, each fitted into its quarter.
void draw_stills(cairo_t* cr, const SyncEvidence& evidence) {
  panel_title(cr, kStillsPanel, "(d) Frames with the overlay at the chosen offset");
  const ReportBox area = sync_report_layout().stills;
  if (evidence.stills.empty()) {
    nothing_to_show(cr, area, "no frames");
    return;
  }
  // Two rows of two: the overlay's thin lines would be lost any smaller.
  const double gap = 12;
  const double caption = 24;
  const double box_width = (area.width - gap) / 2;
  // The caption's 24 pixels come off each row: an area 700 high gives boxes of (700 - 12) / 2 - 24
  // = 320.
  const double box_height = (area.height - gap) / 2 - caption;
  // Stills after the fourth are left out. The index fills rows first: still 3 goes to column 1 of
  // row 1, which starts 320 + 24 + 12 = 356 pixels below the first.
  for (std::size_t i = 0; i < evidence.stills.size() && i < 4; ++i) {
    const EvidenceStill& still = evidence.stills[i];
    const double left = area.left + static_cast<double>(i % 2) * (box_width + gap);
    const double top = area.top + static_cast<double>(i / 2) * (box_height + caption + gap);
    const FrameSize size = still.picture.size();
    // An empty picture draws nothing, and its caption then stands under the empty box.
    double bottom = top + box_height;
    if (size.width > 0 && size.height > 0) {
      // The smaller of the two ratios keeps the proportions and fits both ways. Spare width is
      // split between the sides, while spare height is left below.
      const double scale = std::min(box_width / size.width, box_height / size.height);
      const double w = size.width * scale;
      const double h = size.height * scale;
      const double x = left + (box_width - w) / 2;
      const CairoSurface picture = surface_of(still.picture);
      cairo_save(cr);
      cairo_translate(cr, x, top);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, picture.get(), 0, 0);
      // The filter belongs to the current source, so it has to be set after the source is.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      // Moves the caption up to the foot of the picture when that is shorter than its box.
      bottom = top + h;
    }
    text(cr, "video " + fixed(still.video_s, 2) + " s = log " + fixed(still.log_s, 2) + " s",
         left + box_width / 2, bottom + 17, 12, kInk, Anchor::centre);
  }
}

}  // namespace

// Hands out the boxes the painters draw in, and draw_stills takes its own area from here. The
// stills' area begins 32 pixels down to clear the panel's title and stops 8 short of the panel's
// end.
SyncReportLayout sync_report_layout() {
  const ReportBox stills{kStillsPanel.left + 20, kStillsPanel.top + 32, kStillsPanel.width - 40,
                         kStillsPanel.height - 40};
  return {plot_in(kMotionPanel), plot_in(kAgreementPanel), plot_in(kDriftPanel), stills};
}

// The x in the report's pixels for an offset. One outside the span searched is not held to the
// plot.
double agreement_x(const SyncEvidence& evidence, double offset_s) {
  return agreement_scale(evidence, sync_report_layout().agreement_plot).at(offset_s);
}

RgbaFrame draw_sync_report(const SyncEvidence& evidence) {
  const FrameSize size = kSyncReportSize;
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height),
                       cairo_surface_destroy);
  Cairo cr(cairo_create(surface.get()), cairo_destroy);
  // A context made on a surface that failed carries that failure, so this one check covers both.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot draw a report of " + std::to_string(size.width) + " x " +
                             std::to_string(size.height) + " pixels");
  }
  // Painted before anything else: it is the ground for all the panels, none of which fills its
  // own.
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  text(cr.get(), evidence.title, 14, 28, 18, kInk, Anchor::left, Weight::bold);
  text(cr.get(), evidence.verdict, 14, 52, 13, kInk);
  draw_motion(cr.get(), evidence);
  draw_agreement(cr.get(), evidence);
  draw_drift(cr.get(), evidence);
  draw_stills(cr.get(), evidence);
  // Pending drawing has to reach the pixels before they are read directly below.
  cairo_surface_flush(surface.get());

  // From cairo's native-endian pixels to R, G, B, A bytes.
  RgbaFrame frame(size);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int row = 0; row < size.height; ++row) {
    const auto* in =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    std::uint8_t* out = frame.data() + static_cast<std::size_t>(row) * frame.stride();
    for (int col = 0; col < size.width; ++col, out += 4) {
      // Shifts on the whole word pick the colours whatever the machine's byte order; the narrowing
      // keeps just the low eight bits.
      out[0] = static_cast<std::uint8_t>(in[col] >> 16);
      out[1] = static_cast<std::uint8_t>(in[col] >> 8);
      out[2] = static_cast<std::uint8_t>(in[col]);
      // RGB24 leaves its top byte undefined, so the alpha is written as opaque and not copied.
      out[3] = 255;
    }
  }
  return frame;
}

}  // namespace davrinex::exporter
