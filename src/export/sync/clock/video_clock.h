// The video's clock: the creation time its file holds, in UTC, from each
// place that holds one. MP4 and QuickTime files keep it in the movie header
// and in each track's media header, iPhones and many cameras also in
// QuickTime's creation-date key with the camera's zone; libavformat gives
// them as the tags creation_time (of the file and of each stream) and
// com.apple.quicktime.creationdate. A camera that writes its local time
// there as UTC is read by local_stamp_in_utc.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/sync/clock/log_clock.h"
#include "export/video/tags.h"

namespace davrinex::exporter {

// One creation time found, with where it was found.
struct ClockReading {
  std::string source;  // "QuickTime creation date", "movie header", "track 1 header"
  UtcMs moment = 0;
  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

// A creation time as the tags write it: 2026-05-01T08:15:00.000000Z,
// 2026-05-01T10:15:00+0200 or +02:00, a space for the T; none otherwise.
std::optional<UtcMs> parse_creation_time(const std::string& text);

// Every creation time among the tags, QuickTime's key first, then the
// movie header, then the tracks in order; values that are no time are left out.
std::vector<ClockReading> clock_readings(const VideoTags& tags);

// The creation time taken: the first reading, that is QuickTime's key
// over the movie header over the tracks. A warning when two readings
// disagree by more than a second.
struct VideoClock {
  std::vector<ClockReading> readings;
  std::optional<UtcMs> created;  // none without any reading
  std::string source;            // of `created`
  std::vector<std::string> warnings;
};
VideoClock choose_video_clock(std::vector<ClockReading> readings);

// The creation time of a camera that stamps its local time as UTC (as
// many action cameras and drones do, having no zone to go by): the stamp's
// date and time of day read as the local time of `zone`, in UTC.
UtcMs local_stamp_in_utc(UtcMs stamped, const LogZone& zone);

}  // namespace davrinex::exporter
