/*
 * Progress of a run goes to a stream as one terminal line redrawn in place, then as a summary
 * line. start must come first, as it sets the label, total and clock that the others read; update
 * redraws at intervals, and finish or abandon clears the bar. bar_shown_ records whether a bar is
 * on the line, so that nothing is erased otherwise.
 */
#include "export/core/progress.h"

#include <cstdio>

namespace davrinex::exporter {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string clock_text(double seconds) {
  // Rounds to the nearest second: 89.6 becomes 90, shown as 1:30. Minutes run on past 59.
  const auto whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

std::string one_line(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not compare as negative and pass
    // unchanged.
    const auto code = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (code < 0x20 || code == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", code);
      line += escape;
    } else {
      line += c;
    }
  }
  return line;
}

void Progress::start(std::string label, std::int64_t total) {
  label_ = one_line(label);
  total_ = total;
  started_ = Clock::now();
  drawn_ = started_;
  bar_shown_ = false;
}

void Progress::update(std::int64_t done) {
  if (mode_ != ProgressMode::bar) {
    return;
  }
  const auto now = Clock::now();
  // The first bar and the one for the last frame are drawn at once; those between keep 100 ms
  // apart.
  if (bar_shown_ && now - drawn_ < std::chrono::milliseconds(100) && done < total_) {
    return;
  }
  drawn_ = now;
  draw(done);
}

void Progress::draw(std::int64_t done) {
  constexpr int kWidth = 30;
  const double elapsed = seconds_since(started_);
  const double fps = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  // 50 of 200 frames give 30 * 50 / 200 = 7 signs, padded with 23 dashes. A total of 0 shows a
  // full bar.
  const int filled = total_ > 0 ? static_cast<int>(kWidth * done / total_) : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '-');
  char text[160];
  std::snprintf(text, sizeof text, " [%s] %lld/%lld  %.0f fps  %s left", bar.c_str(),
                static_cast<long long>(done), static_cast<long long>(total_), fps,
                fps > 0 ? clock_text(static_cast<double>(total_ - done) / fps).c_str() : "?");
  // Returns to the line's start and erases it, so a shorter text leaves no remains of a longer
  // one.
  out_ << "\r\033[K" << label_ << text << std::flush;
  bar_shown_ = true;
}

void Progress::finish(std::int64_t done) {
  if (mode_ == ProgressMode::quiet) {
    return;
  }
  const double elapsed = seconds_since(started_);
  char text[120];
  std::snprintf(text, sizeof text, ": %lld frames in %.1f s (%.0f fps)",
                static_cast<long long>(done), elapsed,
                elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0);
  if (bar_shown_) {
    out_ << "\r\033[K";
  }
  out_ << label_ << text << "\n" << std::flush;
  bar_shown_ = false;
}

void Progress::abandon() {
  if (bar_shown_) {
    out_ << "\r\033[K" << std::flush;
    bar_shown_ = false;
  }
}

}  // namespace davrinex::exporter
