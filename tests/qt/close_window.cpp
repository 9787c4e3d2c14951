// Closes an X11 top-level window as a window manager's close box does: a
// WM_DELETE_WINDOW message of the WM_PROTOCOLS kind, for the end-to-end
// test of the Linux program, which runs without a window manager.
//
//   close_window "WINDOW NAME"      exit status 1 when no such window shows
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

Window find(Display* display, Window under, const char* name) {
  char* shown = nullptr;
  if (XFetchName(display, under, &shown) != 0 && shown != nullptr) {
    const bool same = std::strcmp(shown, name) == 0;
    XFree(shown);
    if (same) {
      return under;
    }
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      found = find(display, children[i], name);
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close_window \"WINDOW NAME\"\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "close_window: no display\n");
    return 2;
  }
  const Window window = find(display, DefaultRootWindow(display), argv[1]);
  if (window == 0) {
    std::fprintf(stderr, "close_window: no window '%s'\n", argv[1]);
    XCloseDisplay(display);
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
