// --onto by the video's own motion: the log's sticks matched to the
// camera's motion (camera_motion, motion_fit), alone (--sync motion: one
// log onto one video) or within --search of the clocks' offset (--sync
// auto). Below the confidence threshold nothing is composited by it.
#pragma once

#include <optional>
#include <string>

#include "export/log/track.h"
#include "export/run/environment.h"
#include "export/sync/motion/camera_motion.h"
#include "export/sync/motion/motion_fit.h"

namespace davrinex::exporter {

// The sticks of a log's track every 10 ms of its time, roll, nick and yaw
// at -1..1 as the mapping turns them, straight between records.
StickTrack stick_track(const LogTrack& track);

// The whole video's motion, its frames decoded and fed to a MotionMeter.
// Raises VideoInputError for a file that cannot be read.
CameraMotion measure_camera_motion(const std::string& path);

// The video's motion measured and the track's sticks matched to it, with
// what they were matched on: what a sync report draws again.
struct MotionMatch {
  CameraMotion motion;
  StickTrack sticks;
  SearchRange search;
  MotionSync sync;
};

// Measures the video's motion and matches the track's sticks to it: around
// `clock_offset_s` within `search_s` either side, or anywhere that half the
// video overlaps the log without it. Raises VideoInputError.
MotionSync sync_by_motion(const std::string& video, const LogTrack& track,
                          std::optional<double> clock_offset_s, double search_s);
// The same, keeping what it was matched on.
MotionMatch match_by_motion(const std::string& video, const LogTrack& track,
                            std::optional<double> clock_offset_s, double search_s);

// "offset 7.355 s, drift +0.397 % +/- 0.012 %, rate mode, confidence 2.10
// (at least 1.5), 4199 of 4200 frames measured, drift fitted on 6
// windows"; a drift that its error does not tell from none is named "drift
// not significant (+150 ppm +/- 100 ppm)", and rate 1 is used.
std::string motion_text(const MotionSync& sync);

// Why no sync is made from the motion, with its best guess and the advice.
std::string motion_refusal(const MotionSync& sync);

// --sync motion: one log onto one video.
int run_motion_synced(const Options& options, RunEnvironment& environment);

}  // namespace davrinex::exporter
