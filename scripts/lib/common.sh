# Shared helpers of the project's scripts. Source it; do not run it.

say() { printf '==> %s\n' "$*"; }

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    say "need root to run: $*  (no sudo found)" >&2
    return 1
  fi
}

# Installs the named Debian packages that are not installed yet.
# Idempotent: with everything present it only checks.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  say "installing Debian packages: ${missing[*]}"
  if [ -z "${DAVRINEX_APT_UPDATED:-}" ]; then
    as_root apt-get update -q
    export DAVRINEX_APT_UPDATED=1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The packages that building and running the program needs.
RUN_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev fonts-wine
  pkg-config libspng-dev zlib1g-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libcli11-dev libcairo2-dev libhowardhinnant-date-dev tzdata
  scdoc  # the man pages
  libopencv-video-dev libopencv-calib3d-dev)  # OpenCV's tracking: sync from the video's motion
# Added for the tests, the fuzzers and the benchmarks; the window managers
# (with what each needs to start: Xfwm4 its settings bus, Marco its
# settings schemas) for the tests of the window's frame under each.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev xvfb xauth
  xdotool x11-utils imagemagick libx11-dev wmctrl
  openbox xfwm4 dbus-daemon marco mate-settings-daemon-common metacity fluxbox mutter
  ffmpeg)  # the ffmpeg program: the baseline of bench/export/onto_bench

jobs() { nproc 2>/dev/null || echo 2; }
