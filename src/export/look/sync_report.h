// The picture of a sync's evidence, drawn with cairo from plain values
// (SyncEvidence): a title with the sync's own line, then (a) the motion
// measured in the picture against the sticks' model at the chosen offset,
// (b) the agreement against the offset over the range searched with the
// chosen and the next peak and the height the confidence threshold asks
// of the chosen, (c) the windows' offsets along the flight with the drift
// line, and (d) up to four frames with the overlay. Finding the numbers is
// motion_evidence's, the frames the run's, writing the PNG output's.
#pragma once

#include "export/core/frame.h"
#include "export/core/sync_evidence.h"

namespace davrinex::exporter {

// Every report is this large, whatever it shows, so that a folder of them
// reads alike.
inline constexpr FrameSize kSyncReportSize{1200, 1430};

// A rectangle of the report, in pixels from its top left.
struct ReportBox {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// Where each part goes: the plots are the areas inside the panels' axes.
struct SyncReportLayout {
  ReportBox motion_plot;     // (a), its axes' strips stacked in it
  ReportBox agreement_plot;  // (b)
  ReportBox drift_plot;      // (c)
  ReportBox stills;          // (d)
};
SyncReportLayout sync_report_layout();

// The colours the markers are drawn in (RGB), for a reader of the picture
// and for the tests.
inline constexpr Rgb kChosenColour{214, 39, 40};
inline constexpr Rgb kNextColour{120, 120, 120};

// The x in the report of an offset on the agreement's axis; the plot's
// middle when the evidence has no curve.
double agreement_x(const SyncEvidence& evidence, double offset_s);

// The report, opaque, kSyncReportSize. Raises std::runtime_error where
// cairo cannot draw.
RgbaFrame draw_sync_report(const SyncEvidence& evidence);

}  // namespace davrinex::exporter
