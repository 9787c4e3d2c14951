// Runs independent frames on worker threads and hands them to one consumer
// in frame order. Each frame is made into one of a ring of reusable slots,
// so memory stays bounded and no frame buffer is allocated per frame; a
// worker starts frame k only once frame k - slots has been consumed. The
// consumer runs on the calling thread; with one job, so does everything.
#pragma once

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
// ends the run early between frames.
template <typename Slot>
PipelineEnd run_ordered(std::int64_t count, int jobs, std::vector<Slot>& slots,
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
  std::condition_variable changed;
  std::int64_t next = 0;                              // the next frame a worker takes
  std::int64_t consumed = 0;                          // frames the consumer has taken
  std::vector<std::int64_t> ready(slots.size(), -1);  // the frame each slot holds, once made
  bool failed = false;
  std::exception_ptr error;

  const auto fail = [&](std::exception_ptr e) {
    std::lock_guard lock(mutex);
    if (!error) {
      error = e;
    }
    failed = true;
    changed.notify_all();
  };

  const auto worker = [&] {
    for (;;) {
      std::int64_t frame = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(
            lock, [&] { return failed || stop.load() || next >= count || next < consumed + ring; });
        if (failed || stop.load() || next >= count) {
          return;
        }
        frame = next++;
      }
      try {
        produce(frame, slots[static_cast<std::size_t>(frame % ring)]);
      } catch (...) {
        fail(std::current_exception());
        return;
      }
      {
        std::lock_guard lock(mutex);
        ready[static_cast<std::size_t>(frame % ring)] = frame;
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  const int workers = jobs < 1 ? 1 : jobs;
  threads.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) {
    threads.emplace_back(worker);
  }

  bool interrupted = false;
  for (std::int64_t frame = 0; frame < count; ++frame) {
    const auto index = static_cast<std::size_t>(frame % ring);
    {
      std::unique_lock lock(mutex);
      // Woken by the workers; the short timeout notices a stop request
      // that came from a signal handler, which cannot notify.
      while (!failed && !stop.load() && ready[index] != frame) {
        changed.wait_for(lock, std::chrono::milliseconds(50));
      }
      if (failed) {
        break;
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
    changed.notify_all();
  }
  {
    std::lock_guard lock(mutex);
    failed = true;  // ends the workers that wait for a free slot
  }
  changed.notify_all();
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (error) {
    std::rethrow_exception(error);
  }
  return interrupted ? PipelineEnd::stopped : PipelineEnd::done;
}

}  // namespace davrinex::exporter
