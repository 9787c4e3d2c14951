// The real radio logs of tests/export/data/radio_logs read here as plain
// text, so that the tests' expectations come from the files themselves and
// not from the program: their names, and each record's moment from its own
// Date (YYYY-MM-DD) and Time (hh:mm:ss.cc0) columns.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace davrinex::exporter::radio_files {

inline const std::filesystem::path kRadioLogs = DAVRINEX_RADIO_LOGS_DIR;

inline std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream split(line);
  for (std::string field; std::getline(split, field, ',');) {
    out.push_back(field);
  }
  return out;
}

// Days since 1970-01-01 of a civil date (Howard Hinnant's days_from_civil).
inline std::int64_t days_of(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t{era} * 146097 + doe - 719468;
}

// The moment of each record in ms since 1970, as its columns write it.
inline std::vector<std::int64_t> record_moments(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = csv_fields(line);
  const auto date = std::find(header.begin(), header.end(), "Date") - header.begin();
  const auto time = std::find(header.begin(), header.end(), "Time") - header.begin();
  std::vector<std::int64_t> moments;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = csv_fields(line);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    std::sscanf(f.at(static_cast<std::size_t>(date)).c_str(), "%d-%d-%d", &y, &mo, &d);
    std::sscanf(f.at(static_cast<std::size_t>(time)).c_str(), "%d:%d:%lf", &h, &mi, &s);
    moments.push_back(days_of(y, mo, d) * 86'400'000 + (h * 60 + mi) * 60'000 +
                      std::llround(s * 1000));
  }
  return moments;
}

// The median of the steps forward, the lower middle of an even count.
inline std::int64_t median_step(const std::vector<std::int64_t>& moments) {
  std::vector<std::int64_t> steps;
  for (std::size_t r = 1; r < moments.size(); ++r) {
    if (moments[r] > moments[r - 1]) {
      steps.push_back(moments[r] - moments[r - 1]);
    }
  }
  std::sort(steps.begin(), steps.end());
  return steps.at((steps.size() - 1) / 2);
}

// Every .csv of the folder, by name.
inline std::vector<std::filesystem::path> radio_log_files() {
  std::vector<std::filesystem::path> logs;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(kRadioLogs)) {
    if (entry.path().extension() == ".csv") {
      logs.push_back(entry.path());
    }
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

}  // namespace davrinex::exporter::radio_files
