#!/usr/bin/env bash
# The Debian package: made by CPack from the Release tree that scripts/test
# has built (build/test), checked with lintian (no
# errors; its warnings are shown), then unpacked with dpkg-deb into a
# scratch folder and both programs run from there: their --version, the
# exporter rendering a frame of the example log, the window's --version on
# Qt's offscreen platform, and the packaged bash completion. Installs what
# it needs first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/common.sh

# dpkg-shlibdeps (dpkg-dev) and file: the package's dependencies.
PACKAGE_PACKAGES=(dpkg-dev file lintian)
ensure_packages "${PACKAGE_PACKAGES[@]}"

tree=build/test
if [ ! -f "$tree/CPackConfig.cmake" ] ||
  ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$tree/CMakeCache.txt"; then
  say "no Release tree with the window to package in $tree: run scripts/test" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  say "package check failed: $*" >&2
  exit 1
}

say "making the Debian package from $tree"
cpack --config "$tree/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/davrinex_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no davrinex_*.deb"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
say "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

say "lintian $(basename "$deb")"
# lintian says so when it runs as root; that is no finding.
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian found errors"

# What the package must hold, and what its dependencies must name.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/Davrinex ./usr/bin/davrinex-export \
  ./usr/share/man/man1/Davrinex.1.gz ./usr/share/man/man1/davrinex-export.1.gz \
  ./usr/share/applications/davrinex.desktop ./usr/share/icons/hicolor/32x32/apps/davrinex.png \
  ./usr/share/bash-completion/completions/davrinex-export \
  ./usr/share/doc/davrinex/copyright ./usr/share/doc/davrinex/changelog.gz; do
  grep -qx -- "$file" <<<"$listing" || fail "the package holds no $file"
done
for dependency in libqt6widgets6 libavcodec libspng0 libcairo2; do
  dpkg-deb -f "$deb" Depends | grep -q "$dependency" || fail "the package does not depend on $dependency"
done

say "running both programs from the unpacked package"
root=$work/root
dpkg-deb -x "$deb" "$root"
grep -qx 'MimeType=text/csv;' "$root/usr/share/applications/davrinex.desktop" ||
  fail "the desktop entry names no file type"
out=$("$root/usr/bin/davrinex-export" --version)
[ "$out" = "davrinex-export $version" ] || fail "davrinex-export --version printed \"$out\""
out=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/Davrinex" --version)
[ "$out" = "Davrinex $version" ] || fail "Davrinex --version printed \"$out\""
XDG_CONFIG_HOME="$work/config" "$root/usr/bin/davrinex-export" examples/flight.csv \
  --roll Roll --nick Nick --yaw Yaw --gas Gas -o "$work/frame_%d.png" --to 0.1 --fps 10 -q ||
  fail "davrinex-export could not render a frame"
[ "$(head -c 8 "$work/frame_0.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "davrinex-export wrote no PNG frame"
bash tests/packaging/completion_test.sh "$root/usr/share/bash-completion/completions/davrinex-export" ||
  fail "the packaged bash completion"
say "the package $(basename "$deb") passes"
