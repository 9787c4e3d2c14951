// The sync report drawn from plain values made here: its size, that every
// panel draws what it is given, and the peaks' markers where their offsets
// are.
#include <gtest/gtest.h>

#include <cmath>

#include "export/look/sync_report.h"

namespace davrinex::exporter {
namespace {

// Evidence of a sync at 7.5 s: a curve over -10..40 s peaking there, a
// next peak at 20 s, three axes, windows on a drift line and four stills.
SyncEvidence evidence() {
  SyncEvidence e;
  e.title = "flight.mp4 and flight.csv";
  e.verdict = "offset 7.500 s, drift +0.400 %";
  for (double offset = -10; offset <= 40; offset += 0.1) {
    e.offsets_s.push_back(offset);
    e.scores.push_back(0.1 + 0.7 * std::exp(-std::pow(offset - 7.5, 2) / 0.05) +
                       0.3 * std::exp(-std::pow(offset - 20, 2) / 0.05));
  }
  e.chosen = EvidencePeak{7.5, 0.8};
  e.next = EvidencePeak{20, 0.4};
  e.confidence = 2;
  e.threshold = 1.5;
  for (const char* name : {"roll", "nick", "yaw"}) {
    EvidenceAxis axis{name, {}, {}, {}};
    for (int i = 0; i < 600; ++i) {
      axis.video_s.push_back(i / 20.0);
      axis.measured.push_back(std::sin(i / 10.0));
      axis.model.push_back(std::sin(i / 10.0 + 0.1));
    }
    e.axes.push_back(axis);
  }
  e.line_offset_s = 7.5;
  e.line_rate = 1.004;
  for (double t = 5; t < 30; t += 5) {
    e.window_video_s.push_back(t);
    e.window_offset_s.push_back(7.5 + 0.004 * t);
  }
  for (int i = 0; i < 4; ++i) {
    RgbaFrame picture({64, 36});
    for (std::size_t p = 0; p < picture.size_bytes(); p += 4) {
      picture.data()[p] = 30;
      picture.data()[p + 1] = 160;
      picture.data()[p + 2] = 60;
      picture.data()[p + 3] = 255;
    }
    e.stills.push_back({i * 7.0, 7.5 + i * 7.0, picture});
  }
  return e;
}

Rgb pixel(const RgbaFrame& frame, int x, int y) {
  const std::uint8_t* p =
      frame.data() + static_cast<std::size_t>(y) * frame.stride() + static_cast<std::size_t>(x) * 4;
  return {p[0], p[1], p[2]};
}

// The pixels in the box that are not white.
int inked(const RgbaFrame& frame, const ReportBox& box) {
  int count = 0;
  for (int y = static_cast<int>(box.top) + 2; y < static_cast<int>(box.bottom()) - 2; ++y) {
    for (int x = static_cast<int>(box.left) + 2; x < static_cast<int>(box.right()) - 2; ++x) {
      count += pixel(frame, x, y) == Rgb{255, 255, 255} ? 0 : 1;
    }
  }
  return count;
}

// The pixels of `colour` in a column of the box (give or take one).
int in_column(const RgbaFrame& frame, const ReportBox& box, double x, Rgb colour) {
  int count = 0;
  for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom()); ++y) {
    for (int dx = -1; dx <= 1; ++dx) {
      count += pixel(frame, static_cast<int>(std::round(x)) + dx, y) == colour ? 1 : 0;
    }
  }
  return count;
}

TEST(SyncReport, IsOfItsOwnSizeAndOpaque) {
  const RgbaFrame report = draw_sync_report(evidence());
  EXPECT_EQ(report.size(), kSyncReportSize);
  for (std::size_t p = 3; p < report.size_bytes(); p += 4 * 997) {
    ASSERT_EQ(report.data()[p], 255);
  }
}

TEST(SyncReport, EveryPanelDrawsWhatItIsGiven) {
  const SyncReportLayout layout = sync_report_layout();
  const RgbaFrame full = draw_sync_report(evidence());
  const RgbaFrame empty = draw_sync_report(SyncEvidence{});
  struct Panel {
    const char* name;
    ReportBox box;
  };
  for (const Panel& panel :
       {Panel{"motion", layout.motion_plot}, Panel{"agreement", layout.agreement_plot},
        Panel{"drift", layout.drift_plot}, Panel{"stills", layout.stills}}) {
    // Without values a panel says so in a line of text; with them it
    // draws far more.
    EXPECT_GT(inked(full, panel.box), 3 * inked(empty, panel.box) + 500) << panel.name;
  }
  // The stills are the frames' own colour.
  const ReportBox& stills = layout.stills;
  EXPECT_EQ(pixel(full, static_cast<int>(stills.left + stills.width / 4),
                  static_cast<int>(stills.top + stills.height / 4)),
            (Rgb{30, 160, 60}));
}

TEST(SyncReport, MarksTheChosenAndTheNextPeakAtTheirOffsets) {
  const SyncEvidence e = evidence();
  const RgbaFrame report = draw_sync_report(e);
  const ReportBox plot = sync_report_layout().agreement_plot;
  const double chosen = agreement_x(e, 7.5);
  const double next = agreement_x(e, 20);
  // The offsets -10..40 across the plot.
  EXPECT_NEAR(chosen, plot.left + plot.width * 17.5 / 50, 1);
  EXPECT_NEAR(next, plot.left + plot.width * 30 / 50, 1);
  // A line across the plot in each marker's colour, and none of it
  // between them.
  EXPECT_GT(in_column(report, plot, chosen, kChosenColour), plot.height * 0.8);
  EXPECT_GT(in_column(report, plot, next, kNextColour), plot.height * 0.5);
  EXPECT_EQ(in_column(report, plot, (chosen + next) / 2, kChosenColour), 0);
}

}  // namespace
}  // namespace davrinex::exporter
