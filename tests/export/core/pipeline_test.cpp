/*
 * Checks that frames made by several workers at once reach a single consumer in order, through a
 * ring of slots that is used again and again. Each run takes one callback that fills a slot and
 * one that takes it, and the tests watch the order, the number of frames held at once and whether
 * the run ends done, stopped or with an error. The sizes of that ring and of its batches are
 * checked against a memory budget, and the numbered file names against patterns that are accepted
 * or refused.
 */
#include "export/core/pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <tuple>

#include "export/look/window_look.h"
#include "export/output/output_plan.h"
#include "export/output/outputs.h"

namespace davrinex::exporter {
namespace {

// The frame is -1 until a worker fills the slot, and the value is the frame's square, so a
// consumer given an unfilled slot or another frame's slot notices.
struct Slot {
  std::int64_t frame = -1;
  std::int64_t value = 0;
};

TEST(RunOrdered, ConsumesEveryFrameInOrderWithFewSlots) {
  for (const auto& [jobs, batch] : {std::pair{1, 1}, {3, 1}, {8, 1}, {3, 4}, {8, 7}}) {
    // One batch of slots more than there are workers: 3 jobs with batches of 4 get 16 slots.
    std::vector<Slot> slots(static_cast<std::size_t>(batch * (jobs + 1)));
    std::vector<std::int64_t> seen;
    const std::atomic<bool> stop{false};
    const PipelineEnd end = run_ordered<Slot>(
        500, jobs, batch, slots,
        [](std::int64_t frame, Slot& slot) {
          slot.frame = frame;
          slot.value = frame * frame;
        },
        [&](std::int64_t frame, Slot& slot) {
          // A failed ASSERT returns only from this callback. The frame is then missing from the
          // list, and the size check after the run ends the test.
          ASSERT_EQ(slot.frame, frame);
          ASSERT_EQ(slot.value, frame * frame);
          // The vector has no lock, so this relies on the consumer never being called by two
          // threads at once.
          seen.push_back(frame);
        },
        stop);
    EXPECT_EQ(end, PipelineEnd::done);
    ASSERT_EQ(seen.size(), 500u) << jobs << " jobs, batches of " << batch;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      ASSERT_EQ(seen[i], static_cast<std::int64_t>(i));
    }
  }
}

// Fewer slots than the workers could fill: the frames still come in order,
// and no more frames are in the making or waiting than there are slots.
TEST(RunOrdered, KeepsToARingSmallerThanItsWorkers) {
  for (const auto& [jobs, batch, slot_count] :
       {std::tuple{8, 1, 1}, {8, 1, 2}, {16, 1, 3}, {8, 4, 4}, {8, 4, 8}}) {
    std::vector<Slot> slots(static_cast<std::size_t>(slot_count));
    std::atomic<int> held{0};  // frames begun and not yet taken
    std::atomic<int> most{0};
    std::int64_t next = 0;
    const std::atomic<bool> stop{false};
    const PipelineEnd end = run_ordered<Slot>(
        300, jobs, batch, slots,
        [&](std::int64_t frame, Slot& slot) {
          // A frame counts as held from the moment a worker begins it until the consumer has taken
          // it.
          const int now = ++held;
          int seen = most.load();
          // Raises the maximum without a lock. A failed exchange loads the current value into
          // seen: with now at 3, if another worker has just stored 4, seen becomes 4 and the loop
          // ends without lowering it.
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          slot.frame = frame;
        },
        [&](std::int64_t frame, Slot& slot) {
          ASSERT_EQ(slot.frame, frame);
          ASSERT_EQ(frame, next);
          ++next;
          --held;
        },
        stop);
    EXPECT_EQ(end, PipelineEnd::done);
    EXPECT_EQ(next, 300);
    EXPECT_LE(most.load(), slot_count) << jobs << " jobs, " << slot_count << " slots";
  }
}

// The ring of an output holds to its budget at every scale and thread
// count, in whole batches; small frames still keep every worker busy.
TEST(ShareFrames, TheRingStaysWithinItsBudgetAtEveryScale) {
  for (const int jobs : {1, 2, 15, 64, 1024}) {
    for (int scale = 1; scale <= kMaxScale; ++scale) {
      for (const auto& [copies, max_batch] : {std::pair{1, 16}, {1, 1}, {3, 1}}) {
        const FrameSize size = view_size(scale);
        // Four bytes for each pixel, times the copies of the frame that one slot holds.
        const std::size_t frame_bytes = static_cast<std::size_t>(size.width) *
                                        static_cast<std::size_t>(size.height) * 4 *
                                        static_cast<std::size_t>(copies);
        const Sharing share = share_frames(jobs, frame_bytes, max_batch);
        const auto batch = static_cast<std::size_t>(share.batch);
        SCOPED_TRACE(::testing::Message() << jobs << " jobs, scale " << scale << ", " << copies
                                          << " copies, batches up to " << max_batch);
        EXPECT_GE(share.batch, 1);
        EXPECT_LE(share.batch, max_batch);
        EXPECT_GE(share.slots, batch);
        EXPECT_EQ(share.slots % batch, 0u);
        // In 64 bits: the products of large frames and many jobs overflow a
        // 32-bit size.
        const auto budget = static_cast<std::uint64_t>(kSlotBudget);
        EXPECT_LE(std::uint64_t{share.slots} * frame_bytes, budget);
        // If the budget has room for two batches for each worker and two more, the ring must hold
        // at least one for each worker and one more. With 15 jobs and batches of 16, room for 512
        // frames demands at least 256 slots.
        if (std::uint64_t{frame_bytes} * batch * static_cast<std::uint64_t>(2 * jobs + 2) <=
            budget) {
          EXPECT_GE(share.slots, batch * static_cast<std::size_t>(jobs + 1));
        }
      }
    }
  }
  // A frame larger than the whole budget still gets its one slot.
  EXPECT_EQ(share_frames(8, kSlotBudget * 2, 1).slots, 1u);
}

TEST(RunOrdered, AFailingFrameStopsTheRunAndPassesItsError) {
  std::vector<Slot> slots(4);
  std::atomic<bool> stop{false};
  std::int64_t consumed = 0;
  EXPECT_THROW(run_ordered<Slot>(
                   1000, 4, 1, slots,
                   [](std::int64_t frame, Slot&) {
                     if (frame == 37) {
                       throw std::runtime_error("frame 37");
                     }
                   },
                   [&](std::int64_t, Slot&) { ++consumed; }, stop),
               std::runtime_error);
  // Frame 37 is never finished, and order keeps later frames behind it, so at most frames 0 to 36
  // are consumed. It can be fewer, as the error may end the run before those are taken.
  EXPECT_LE(consumed, 37);
}

TEST(RunOrdered, AStopRequestEndsTheRunEarly) {
  std::vector<Slot> slots(4);
  std::atomic<bool> stop{false};
  std::int64_t consumed = 0;
  const PipelineEnd end = run_ordered<Slot>(
      100000, 2, 1, slots, [](std::int64_t, Slot&) {},
      [&](std::int64_t frame, Slot&) {
        ++consumed;
        if (frame == 10) {
          stop = true;
        }
      },
      stop);
  EXPECT_EQ(end, PipelineEnd::stopped);
  // The consumer asks for the stop while it takes frame 10, so it has seen frames 0 to 10. Frames
  // already made beyond that are dropped.
  EXPECT_EQ(consumed, 11);
}

// A name without a file stands for a pattern that must be refused: no number, two numbers, or a
// conversion other than a decimal one. The width is a minimum, so 123456 under %05d keeps all six
// digits, and %% gives one percent sign.
TEST(FramePattern, TakesOneFrameNumber) {
  struct Case {
    std::string_view name;
    std::int64_t frame;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"frame_%05d.png", 42, "frame_00042.png"},
      {"f%d.png", 7, "f7.png"},
      {"f%3d.png", 7, "f  7.png"},
      {"%05d", 123456, "123456"},
      {"100%%_%02d.png", 3, "100%_03.png"},
      {"frame.png", 0, std::nullopt},
      {"%d_%d.png", 0, std::nullopt},
      {"%s.png", 0, std::nullopt},
      {"%05x.png", 0, std::nullopt},
      {"f%.png", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto pattern = parse_frame_pattern(c.name);
    ASSERT_EQ(pattern.has_value(), c.file.has_value()) << c.name;
    if (pattern) {
      EXPECT_EQ(frame_file(*pattern, c.frame), *c.file) << c.name;
    }
  }
}

}  // namespace
}  // namespace davrinex::exporter
