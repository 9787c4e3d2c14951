#!/usr/bin/env bash
# The 32-bit Windows build: cross-compiles Davrinex.exe and the core tests
# with Debian's mingw-w64 into build/win, runs the tests under 32-bit Wine
# (ctest, inside Xvfb), then the end-to-end test of the real exe and the
# exporter's videos through FFmpeg's ffmpeg.exe, compared with the Linux
# exporter's. Installs what it needs first (the i386 architecture for wine32
# included). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/common.sh
. scripts/lib/kill_child.sh

WINDOWS_PACKAGES=(cmake ninja-build mingw-w64 googletest wine wine32:i386 fonts-wine
  xvfb xauth xdotool imagemagick locales libz-mingw-w64-dev libcli11-dev)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  say "adding the i386 architecture, for 32-bit Wine"
  as_root dpkg --add-architecture i386
  unset DAVRINEX_APT_UPDATED # the package lists must be read again
fi
ensure_packages "${WINDOWS_PACKAGES[@]}"
# The Windows exporter's videos: the 32-bit Windows FFmpeg that npm's
# @ffmpeg-installer/win32-ia32 ships (through npm, into the build tree),
# Debian's ffmpeg and ffprobe to read them back, and the Linux exporter to
# compare with.
ensure_packages ffmpeg "${RUN_PACKAGES[@]}"
command -v npm >/dev/null 2>&1 || ensure_packages nodejs npm
FFMPEG_WIN32_VERSION=4.1.0

build=build/win
say "building the Windows program and tests (mingw-w64, i686): $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DDAVRINEX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(jobs)"

export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the 32-bit Wine prefix $WINEPREFIX"
  wineboot -i
  wineserver -w
fi

# The tests make windows, so they need a display.
. scripts/lib/xvfb.sh
start_xvfb 1280x1024x24
xvfb=$XVFB_PID
trap 'kill_child "$xvfb"' EXIT

say "running the core and Windows tests under Wine"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(jobs)" || status=$?
# The binding once more in each of two code pages: its captions must read
# the same in English (1252) and in Polish (1250) regional settings.
locales="$build/locale"
mkdir -p "$locales"
for name in en_US pl_PL; do
  [ "$status" -eq 0 ] || break
  if localedef -i "$name" -f UTF-8 "$locales/$name.UTF-8" >/dev/null 2>&1; then
    say "the Win32 binding's tests with the regional settings $name"
    LOCPATH="$locales" LC_ALL="$name.UTF-8" wine "$build/tests/win32/win32_binding_tests.exe" \
      --gtest_brief=1 || status=$?
  else
    say "no locale $name here: the binding's tests in it are skipped" >&2
  fi
done
wineserver -w
kill_child "$xvfb"
[ "$status" -eq 0 ] || exit "$status"

ffmpeg_modules="$build/ffmpeg-win32"
ffmpeg_exe="$ffmpeg_modules/node_modules/@ffmpeg-installer/win32-ia32/ffmpeg.exe"
if ! grep -qs "\"version\": \"$FFMPEG_WIN32_VERSION\"" "$(dirname "$ffmpeg_exe")/package.json"; then
  say "installing the Windows FFmpeg $FFMPEG_WIN32_VERSION through npm into $ffmpeg_modules"
  # --force: the package is marked for Windows on 32-bit x86 alone.
  npm install --prefix "$ffmpeg_modules" --force --no-save --no-audit --no-fund \
    "@ffmpeg-installer/win32-ia32@$FFMPEG_WIN32_VERSION" >/dev/null
fi
say "building the Linux exporter to compare with: build/test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DDAVRINEX_WERROR=ON >/dev/null
cmake --build build/test -j "$(jobs)" --target davrinex-export
say "the Windows exporter's videos through ffmpeg.exe under Wine"
bash tests/win32/export_video.sh "$build" "$ffmpeg_exe" build/test/src/export/davrinex-export
say "the Windows exporter's --onto through ffmpeg.exe under Wine"
bash tests/win32/export_onto.sh "$build" "$ffmpeg_exe" build/test/src/export/davrinex-export

say "running the end-to-end test of Davrinex.exe under Wine, in English and in Polish"
DAVRINEX_E2E_LOCALE=en_US bash tests/win32/e2e.sh "$build"
DAVRINEX_E2E_LOCALE=pl_PL bash tests/win32/e2e.sh "$build"

say "making the Windows zip and checking it"
(cd "$build" && cpack -G ZIP >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip="$PWD/$build/Davrinex-$version-win32.zip"
listing=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
expected="Davrinex-$version-win32/Davrinex.exe Davrinex-$version-win32/README.txt Davrinex-$version-win32/davrinex-export.exe "
if [ "$listing" != "$expected" ]; then
  say "$zip holds: $listing; expected: $expected" >&2
  exit 1
fi
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"; kill_child "$xvfb"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
folder="$unpacked/Davrinex-$version-win32"
# A plain-text read-me as Notepad shows it: CR LF line ends, the version
# filled in.
if ! head -1 "$folder/README.txt" | grep -q $'^Davrinex '"$version"$' for Windows\r$'; then
  say "README.txt in $zip does not start with \"Davrinex $version for Windows\" and CR LF" >&2
  exit 1
fi
for program in Davrinex davrinex-export; do
  out=$(wine "$folder/$program.exe" --version | tr -d '\r')
  if [ "$out" != "$program $version" ]; then
    say "$program.exe --version from the zip printed \"$out\"" >&2
    exit 1
  fi
done
wineserver -w
say "$zip passes"
