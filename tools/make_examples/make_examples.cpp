// Writes the example stick logs of examples/: a smooth flight of a small
// model with a take-off, climbs, descents and a landing, at 100 ms per
// record; and the same kind of flight as the SD-card log of a radio with
// open firmware writes it (comma-separated telemetry with a date and a time
// of day, LF line ends, the channel outputs in CH1(us) to CH4(us)). The
// output depends on nothing but this program: the random numbers come from
// a fixed seed and only exactly rounded arithmetic is used, so every run
// gives the same bytes.
//
// Usage: make_examples <output folder>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kPeriodMs = 100;
constexpr int kIdleGas = 440;  // the throttle's lowest position
constexpr int kCentre = 1500;  // roll, nick and yaw at rest

// SplitMix64: small, well mixed and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [-1, 1].
  double signed_unit() { return static_cast<double>(next() >> 11) / 4503599627370496.0 - 1.0; }

 private:
  std::uint64_t state_;
};

double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

// A smooth random curve in [-1, 1]: values drawn every `spacing` records,
// joined by smoothstep, so the stick moves like a pilot's hand rather than
// jumping between records.
class SmoothCurve {
 public:
  SmoothCurve(Random& random, int records, int spacing) : spacing_(spacing) {
    for (int i = 0; i <= records / spacing + 1; ++i) {
      knots_.push_back(random.signed_unit());
    }
  }
  double at(int record) const {
    const int knot = record / spacing_;
    const double within = static_cast<double>(record % spacing_) / spacing_;
    const double s = smoothstep(within);
    return knots_[knot] * (1.0 - s) + knots_[knot + 1] * s;
  }

 private:
  int spacing_;
  std::vector<double> knots_;
};

struct Sample {
  int time_ms;
  int roll;
  int nick;
  int yaw;
  int gas;
};

// One piece of the throttle plan: from `start` seconds the gas moves
// smoothly to `gas` within `ramp` seconds and stays there.
struct GasStep {
  double start;
  double ramp;
  double gas;
};

// A flight of `seconds` seconds: idle on the ground, spool up and lift off,
// hover with climbs and descents, land and cut the throttle.
std::vector<Sample> make_flight(std::uint64_t seed, int seconds) {
  const int records = seconds * 1000 / kPeriodMs;
  Random random(seed);
  const SmoothCurve roll(random, records, 23);
  const SmoothCurve nick(random, records, 29);
  const SmoothCurve yaw(random, records, 37);
  const SmoothCurve gas_wobble(random, records, 11);
  const SmoothCurve large(random, records, 97);

  const double s = seconds;
  const double take_off = 6.0;
  const double touch_down = s - 8.0;
  const std::vector<GasStep> plan = {
      {take_off, 4.0, 1330.0},          {take_off + 8.0, 3.0, 1420.0},
      {0.22 * s, 4.0, 1600.0},          {0.22 * s + 9.0, 3.0, 1420.0},
      {0.38 * s, 5.0, 1300.0},          {0.38 * s + 10.0, 4.0, 1450.0},
      {0.55 * s, 3.0, 1650.0},          {0.55 * s + 7.0, 4.0, 1400.0},
      {0.72 * s, 4.0, 1340.0},          {0.72 * s + 8.0, 3.0, 1470.0},
      {touch_down - 10.0, 6.0, 1260.0}, {touch_down - 3.0, 3.0, 1150.0},
      {touch_down, 1.5, kIdleGas},
  };

  std::vector<Sample> samples;
  for (int r = 0; r < records; ++r) {
    const double t = static_cast<double>(r) * kPeriodMs / 1000.0;
    double gas = kIdleGas;
    for (const GasStep& step : plan) {
      gas += (step.gas - gas) * smoothstep((t - step.start) / step.ramp);
    }
    // In the air the sticks move; on the ground they rest near the centre.
    const double airborne =
        smoothstep((t - take_off - 3.0) / 3.0) * (1.0 - smoothstep((t - touch_down + 4.0) / 3.0));
    const double sway = 0.6 + 0.4 * large.at(r);
    if (airborne > 0.0) {
      gas += 45.0 * gas_wobble.at(r) * airborne;
    }
    const auto stick = [&](const SmoothCurve& curve, double reach) {
      const double value = kCentre + reach * sway * airborne * curve.at(r);
      return std::clamp(static_cast<int>(value + 0.5), 1000, 2000);
    };
    samples.push_back({r * kPeriodMs, stick(roll, 420.0), stick(nick, 380.0), stick(yaw, 250.0),
                       std::clamp(static_cast<int>(gas + 0.5), kIdleGas, 2000)});
  }
  return samples;
}

std::string hex(const char* prefix, int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%s%X", prefix, static_cast<unsigned>(value));
  return buffer;
}

// Each line ends in CR LF: the log's line end. An LF alone would be an
// ordinary character of the line.
void write_log(const std::filesystem::path& path, const std::string& header,
               const std::vector<Sample>& samples, bool hexadecimal) {
  std::ofstream out(path, std::ios::binary);
  out << header << "\r\n";
  for (const Sample& s : samples) {
    out << s.time_ms << ';';
    if (hexadecimal) {
      out << hex("$", s.roll) << ';' << hex("0x", s.nick) << ';' << hex("$", s.yaw) << ';'
          << hex("0x", s.gas);
    } else {
      out << s.roll << ';' << s.nick << ';' << s.yaw << ';' << s.gas;
    }
    out << "\r\n";
  }
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// The radio log's columns. Its sticks read -1024 to 1024, its channel
// outputs 988 to 2012 us in the channel order roll, nick, gas, yaw.
constexpr const char* kRadioHeader =
    "Date,Time,1RSS(dB),2RSS(dB),RQly(%),RSNR(dB),ANT,RFMD,TPWR(mW),TRSS(dB),TQly(%),TSNR(dB),"
    "RxBt(V),Hdg(\xC2\xB0),Alt(m),Rud,Ele,Thr,Ail,P1,SA,SB,SC,SD,LSW,CH1(us),CH2(us),CH3(us),"
    "CH4(us),CH5(us),CH6(us),CH7(us),CH8(us),TxBat(V)";

// Tenths as text with one decimal: 49 gives "4.9".
std::string tenths(int value) {
  // Appended piecewise: g++ 12 at -O3 warns (-Wrestrict) on a literal plus
  // a std::string.
  std::string text = value < 0 ? "-" : "";
  value = value < 0 ? -value : value;
  text += std::to_string(value / 10);
  text += '.';
  text += std::to_string(value % 10);
  return text;
}

std::string time_of_day(int ms) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", ms / 3600000 % 24, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return buffer;
}

// The radio's log of a flight: a record every 100 ms, stamped with the time
// of day, with what a real log shows now and then: a record a little late
// or early, and two gaps where the radio wrote nothing (three records and
// eleven records missing).
void write_radio_log(const std::filesystem::path& path, const std::vector<Sample>& samples) {
  Random random(512);
  const int start_ms = ((14 * 60 + 32) * 60 + 5) * 1000 + 300;  // 14:32:05.300
  const auto skipped = [](std::size_t r) {
    return (r >= 641 && r < 644) || (r >= 1205 && r < 1216);
  };
  const auto jitter = [](std::size_t r) {
    switch (r) {
      case 312:
        return 10;
      case 877:
        return -20;
      case 1500:
        return 30;
      default:
        return 0;
    }
  };
  std::ofstream out(path, std::ios::binary);
  out << kRadioHeader << '\n';
  int heading = 270;     // degrees
  int altitude = 0;      // decimetres
  int heading_rest = 0;  // the turn still to come, in 1/4096 degree
  for (std::size_t r = 0; r < samples.size(); ++r) {
    const Sample& s = samples[r];
    const int gas = std::max(s.gas, 988);
    heading_rest += s.yaw - kCentre;
    heading = ((heading + heading_rest / 4096) % 360 + 360) % 360;
    heading_rest %= 4096;
    altitude = std::max(0, altitude + (gas - 1420) / 40);
    if (skipped(r)) {
      continue;
    }
    const int armed = s.time_ms >= 3000;
    const auto noise = [&](int span) { return static_cast<int>(random.next() % span); };
    out << "2026-05-12," << time_of_day(start_ms + s.time_ms + jitter(r)) << ',' << -45 - noise(6)
        << ',' << -51 - noise(6) << ',' << (noise(20) == 0 ? 98 : 100) << ',' << 9 + noise(4) << ','
        << noise(2) << ",6,100," << -58 - noise(5) << ",100," << 8 + noise(4) << ','
        << tenths(49 + noise(3)) << ',' << heading << ',' << tenths(altitude) << ','
        << (s.yaw - kCentre) * 2 << ',' << (s.nick - kCentre) * 2 << ',' << (gas - kCentre) * 2
        << ',' << (s.roll - kCentre) * 2 << ",0," << (armed ? 1 : -1) << ",0,-1,-1,"
        << (armed ? "0x0000000000000001" : "0x0000000000000000") << ',' << s.roll << ',' << s.nick
        << ',' << gas << ',' << s.yaw << ',' << (armed ? 2012 : 988) << ",1500,988,988,"
        << tenths(81 - static_cast<int>(r * 3 / samples.size())) << '\n';
  }
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_examples <output folder>\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    write_log(folder / "flight.csv", "Time;Roll;Nick;Yaw;Gas", make_flight(20261220, 180), false);
    write_log(folder / "flight-hex.csv", "Time;Roll;Nick;Yaw;Gas", make_flight(7, 120), true);
    write_log(folder / "flight-quoted.csv", "\"Time\";\"Roll\";\"Nick\";\"Yaw\";\"Gas\"",
              make_flight(4242, 90), false);
    write_radio_log(folder / "flight-radio.csv", make_flight(512, 180));
  } catch (const std::exception& error) {
    std::cerr << "make_examples: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
