#include "export/run/teller.h"

#include <algorithm>

#include "export/core/errors.h"
#include "presentation/error_box_text.h"

namespace davrinex::exporter {

void Teller::error(const std::string& name, const std::string& message) const {
  env_.err << kProgramName << ": " << one_line(name) << ": " << one_line(error_box_text(message))
           << "\n"
           << std::flush;
}

void Teller::output_error(const std::string& output, const OutputError& failure) const {
  if (failure.subject() != output) {
    error(output, failure.what());
    return;
  }
  env_.err << kProgramName << ": " << one_line(error_box_text(failure.what())) << "\n"
           << std::flush;
}

void Teller::details(const std::string& program, const std::string& lines) const {
  std::size_t start = 0;
  while (start < lines.size()) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    std::string line = lines.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty()) {
      env_.err << program << ": " << one_line(line) << "\n";
    }
    start = end + 1;
  }
  env_.err << std::flush;
}

void Teller::notes(const std::string& input, const std::vector<Note>& notes) const {
  for (const Note& note : notes) {
    if (note.kind == Note::Kind::setting) {
      error("saved mapping", note.text);
    } else if (note.kind == Note::Kind::warning) {
      warning(input, note.text);
    } else {
      this->note(input, note.text);
    }
  }
}

void Teller::warning(const std::string& input, const std::string& text) const {
  env_.err << one_line(input) << ": warning: " << one_line(text) << ".\n" << std::flush;
}

void Teller::run_warning(const std::string& text) const {
  env_.err << kProgramName << ": warning: " << one_line(text) << ".\n" << std::flush;
}

void Teller::mapping(const std::string& input, const LogPlan& plan) const {
  for (const Note& note : plan.notes) {
    if (note.kind == Note::Kind::setting) {
      error("saved mapping", note.text);
    } else if (note.kind == Note::Kind::warning) {
      warning(input, note.text);
    }
  }
  env_.out << one_line(input) << "\n" << plan.mapping;
  for (const Note& note : plan.notes) {
    if (note.kind == Note::Kind::choice) {
      env_.out << "(" << note.text << ")\n";
    }
  }
  env_.out << std::flush;
}

void Teller::note(const std::string& name, const std::string& text) const {
  found(one_line(name) + ": " + one_line(text));
}

void Teller::onto_by_clocks(const std::string& flight, const std::string& video,
                            const std::string& offset, const std::optional<std::string>& drift,
                            OffsetFound by) const {
  found(one_line(flight) + ": onto " + one_line(video) + " at offset " + offset +
        (drift ? ", drift " + *drift + "," : "") +
        (by == OffsetFound::by_clocks_and_motion ? " by the clocks and the video's motion"
                                                 : " by the clocks"));
}

void Teller::onto_by_motion(const std::string& input, const std::string& video,
                            const std::string& text) const {
  found(one_line(input) + ": onto " + one_line(video) + " by the motion: " + text);
}

void Teller::without_flight(const std::string& video) const {
  env_.err << "video without a flight: " << one_line(video) << "\n" << std::flush;
}

void Teller::without_video(const std::string& flight) const {
  env_.err << "flight without a video: " << one_line(flight) << "\n" << std::flush;
}

void Teller::sync_shown(const std::string& table) const {
  env_.out << table << std::flush;
}

void Teller::note_shown(const std::string& name, const std::string& text) const {
  shown(one_line(name) + ": " + one_line(text));
}

void Teller::motion_shown(const std::string& video, const std::string& input,
                          const std::string& text) const {
  shown(one_line(video) + " onto " + one_line(input) + " by the motion: " + text);
}

void Teller::found(const std::string& text) const {
  if (!quiet_) {
    env_.err << text << "\n" << std::flush;
  }
}

void Teller::shown(const std::string& text) const {
  env_.out << text << "\n" << std::flush;
}

void Teller::stopped() const {
  env_.err << kProgramName << ": stopped\n" << std::flush;
}

}  // namespace davrinex::exporter
