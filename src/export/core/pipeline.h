// Runs independent frames on worker threads and hands them to one consumer
// in frame order. Each frame is made into one of a ring of reusable slots,
// so memory stays bounded and no frame buffer is allocated per frame; a
// worker starts frame k only once frame k - slots has been consumed. The
// consumer runs on the calling thread; with one job, so does everything.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace davrinex::exporter {

// How a run ended.
enum class PipelineEnd { done, stopped };

// `produce(k, slot)` makes frame k in a slot (any thread); `consume(k,
// slot)` takes it (calling thread, k = 0, 1, 2, ...). An exception from
// either stops the run and passes on once every worker has ended. `stop`
// ends the run early between frames. A worker takes `batch` frames in a
// row at a time, so that frames of a few microseconds do not spend more on
// being handed over than on being made. The slots are whole batches, at
// least one; with fewer than batch x (jobs + 1) some workers wait for a
// slot, and no more workers start than there are batches of slots.
template <typename Slot>
PipelineEnd run_ordered(std::int64_t count, int jobs, int batch, std::vector<Slot>& slots,
                        const std::function<void(std::int64_t, Slot&)>& produce,
                        const std::function<void(std::int64_t, Slot&)>& consume,
                        const std::atomic<bool>& stop) {
  if (jobs <= 1) {
    // One thread: each frame is made and taken in turn, without handing it
    // between threads.
    for (std::int64_t frame = 0; frame < count; ++frame) {
      if (stop.load()) {
        return PipelineEnd::stopped;
      }
      produce(frame, slots[0]);
      consume(frame, slots[0]);
    }
    return PipelineEnd::done;
  }
  const auto ring = static_cast<std::int64_t>(slots.size());
  std::mutex mutex;
  // Each side is woken only when the other has made room or a frame for it:
  // frames can take microseconds, so waking every thread each time would
  // cost more than the frames.
  std::condition_variable frame_ready;                // the consumer waits here
  std::condition_variable slot_free;                  // the workers wait here
  std::int64_t next = 0;                              // the next frame a worker takes
  std::int64_t consumed = 0;                          // frames the consumer has taken
  std::vector<std::int64_t> ready(slots.size(), -1);  // the frame each slot holds, once made
  bool ended = false;  // a frame failed, or the last was taken: the workers return
  std::exception_ptr error;

  const auto end_all = [&] {
    frame_ready.notify_all();
    slot_free.notify_all();
  };
  const auto fail = [&](std::exception_ptr e) {
    {
      std::lock_guard lock(mutex);
      if (!error) {
        error = e;
      }
      ended = true;
    }
    end_all();
  };

  const std::int64_t run = std::max(batch, 1);
  const auto worker = [&] {
    for (;;) {
      std::int64_t first = 0;
      std::int64_t last = 0;
      {
        std::unique_lock lock(mutex);
        slot_free.wait(lock, [&] {
          return ended || stop.load() || next >= count ||
                 std::min(next + run, count) <= consumed + ring;
        });
        if (ended || stop.load() || next >= count) {
          return;
        }
        first = next;
        last = std::min(next + run, count);
        next = last;
      }
      try {
        for (std::int64_t frame = first; frame < last; ++frame) {
          produce(frame, slots[static_cast<std::size_t>(frame % ring)]);
        }
      } catch (...) {
        fail(std::current_exception());
        return;
      }
      bool awaited = false;
      {
        std::lock_guard lock(mutex);
        for (std::int64_t frame = first; frame < last; ++frame) {
          ready[static_cast<std::size_t>(frame % ring)] = frame;
        }
        awaited = first == consumed;
      }
      if (awaited) {
        frame_ready.notify_one();
      }
    }
  };

  std::vector<std::thread> threads;
  const auto started = static_cast<int>(std::clamp<std::int64_t>(ring / run, 1, jobs));
  threads.reserve(static_cast<std::size_t>(started));
  for (int i = 0; i < started; ++i) {
    threads.emplace_back(worker);
  }

  bool interrupted = false;
  for (std::int64_t frame = 0; frame < count; ++frame) {
    const auto index = static_cast<std::size_t>(frame % ring);
    {
      std::unique_lock lock(mutex);
      // The short timeout notices a stop request that came from a signal
      // handler, which cannot notify.
      while (!ended && !stop.load() && ready[index] != frame) {
        frame_ready.wait_for(lock, std::chrono::milliseconds(50));
      }
      if (ended) {
        break;  // a worker failed
      }
      if (stop.load()) {
        interrupted = true;
        break;
      }
    }
    try {
      consume(frame, slots[index]);
    } catch (...) {
      fail(std::current_exception());
      break;
    }
    {
      std::lock_guard lock(mutex);
      consumed = frame + 1;
    }
    if (consumed % run == 0) {
      slot_free.notify_one();  // a whole batch of slots is free again
    }
  }
  {
    std::lock_guard lock(mutex);
    ended = true;  // ends the workers that wait for a free slot
  }
  end_all();
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (error) {
    std::rethrow_exception(error);
  }
  return interrupted ? PipelineEnd::stopped : PipelineEnd::done;
}

}  // namespace davrinex::exporter
