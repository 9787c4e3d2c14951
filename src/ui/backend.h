// What the control layer needs of the platform, as small interfaces. The Qt
// binding implements them with real widgets, the tests with a fake clock, a
// scripted dialog and a captured message box, and a native Windows backend
// can stand beside them. Nothing here knows any toolkit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_filter.h"

namespace davrinex::ui {

class TTimer;

// One system timer. The layer starts and stops it; while it runs, the
// backend calls TTimer::Tick() from its message loop every interval.
class TimerBackend {
 public:
  virtual ~TimerBackend() = default;
  // Starts (or restarts) the timer so that the next tick comes one full
  // interval from now. Returns false when the system refuses a timer.
  virtual bool start(std::uint32_t interval_ms) = 0;
  virtual void stop() = 0;
};

// The system's modal file-open dialog.
class FileDialogBackend {
 public:
  virtual ~FileDialogBackend() = default;
  // Shows the dialog, starting from initial_file_name (empty on first use)
  // and listing the names that `filter` lets through, its first entry
  // chosen, and waits. Gives the full path of the accepted name, or nothing
  // when the user cancels or closes it.
  virtual std::optional<std::string> run(const std::string& initial_file_name,
                                         const std::vector<FileFilter>& filter) = 0;
};

enum class MessageIcon { stop };

// The system's modal message box with a single OK button.
class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  virtual void show(const std::string& text, const std::string& title, MessageIcon icon) = 0;
  // Cancels a mouse capture that a window may hold (a slider drag), before
  // an error box is shown.
  virtual void cancel_mouse_capture() {}
};

// The widget that shows one control. The layer calls state_changed() after
// every change made by program code; the widget then shows the control's
// state again without feeding anything back into the layer.
class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void state_changed() = 0;
};

// Creates the platform objects that the controls need when they are made.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::unique_ptr<TimerBackend> create_timer(TTimer& timer) = 0;
  virtual std::unique_ptr<FileDialogBackend> create_file_dialog() = 0;
  virtual MessageBoxBackend& message_box() = 0;
};

}  // namespace davrinex::ui
