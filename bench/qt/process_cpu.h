// The CPU time that this process has used, user and system together, as
// /proc/self/stat counts it, and a one-line report of a playback run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace davrinex::bench {

inline double process_cpu_seconds() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // The command name in parentheses may hold blanks: fields count from
  // the closing one. utime and stime are fields 14 and 15.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int number = 3; rest >> field; ++number) {
    if (number == 14) {
      user = std::stoull(field);
    } else if (number == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// "ticks_per_s=... frames_per_s=... cpu_pct=..." over `seconds` of wall time.
inline void report_run(const char* name, long long ticks, long long frames, double cpu_seconds,
                       double seconds) {
  std::printf(
      "%s ticks_per_s=%.1f frames_per_s=%.1f cpu_pct=%.1f cpu_us_per_tick=%.1f seconds=%.2f\n",
      name, static_cast<double>(ticks) / seconds, static_cast<double>(frames) / seconds,
      100.0 * cpu_seconds / seconds,
      ticks > 0 ? 1e6 * cpu_seconds / static_cast<double>(ticks) : 0.0, seconds);
  std::fflush(stdout);
}

}  // namespace davrinex::bench
