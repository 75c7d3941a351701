#!/usr/bin/env bash
# setup.sh run|test
#   run:  install the Debian packages, build, install into ./install, write the registry values that
#         point at it, and start the editor on its default scene (arguments after "run" go to the
#         editor, e.g. a scene file). Without the editor or a display it says so and lists the
#         install folder.
#   test: the same set-up, then the whole test suite through CTest under a virtual display.
set -euo pipefail
mode=${1:-run}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
fuzzbuild=$top/build-fuzz
prefix=$top/install
jobs=${KAX_JOBS:-$(nproc)}  # KAX_JOBS limits the build on a shared machine
# ccache serves clones in other folders too: paths are taken relative to the top.
export CCACHE_BASEDIR=$top CCACHE_NOHASHDIR=1

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev libfuzzer-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgl-dev libgles-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
  libwxgtk3.2-dev libfreetype-dev libfontconfig-dev libelf-dev
  libxerces-c-dev zlib1g-dev libpng-dev libjpeg-dev libcoin-dev
  xvfb xauth gzip imagemagick locales fonts-dejavu-core
  libpugixml-dev libopenmesh-dev libfcl-dev
  libcgal-dev libeigen3-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libocct-foundation-dev
  libexpat1-dev libxml2-dev
  fonts-noto-cjk xdg-utils openbox x11-utils libxfixes-dev
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Number formatting must not follow the process locale; the tests prove it under a German locale.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen && $sudo locale-gen >/dev/null || true
}

build_and_install() {
  local extra=()
  if [ "$mode" = test ]; then
    # Fuzz targets build with clang in a tree of their own; CTest then runs each one briefly.
    cmake -S "$top" -B "$fuzzbuild" -G Ninja -DKAX_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # No fuzz_all, or a fuzz build that fails, fails the test command: the fuzz cases must not
    # quietly drop out of the suite. The target list is taken whole first: under pipefail a grep
    # that stops reading early would fail the pipe through the lister's broken pipe.
    local targets
    targets=$(cmake --build "$fuzzbuild" --target help)
    if ! grep -q '^fuzz_all' <<<"$targets"; then
      echo "The fuzz build in $fuzzbuild has no fuzz_all target; its fuzz cases would be missing." >&2
      exit 1
    fi
    cmake --build "$fuzzbuild" --target fuzz_all -j "$jobs"
    extra+=(-DKAX_FUZZ_BIN_DIR="$fuzzbuild")
  fi
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" "${extra[@]}"
  cmake --build "$build" -j "$jobs"
  cmake --install "$build" >/dev/null
}

write_registry() {
  local reg=$prefix/bin/kaxreg
  [ -x "$reg" ] || return 0
  "$reg" set HKLM 'SOFTWARE\Orvel\Stellarix+2.5' INSTALLDIR "$prefix"
  "$reg" set HKLM 'Software\Velmora\Lulospin1.0' INSTALLDIR "$prefix"
}

install_packages
[ "$mode" = test ] && ensure_test_locale
build_and_install
write_registry

case "$mode" in
  run)
    # With no scene named, the editor opens its default scene ($prefix/Lulospin: a cube in a
    # perspective scene).
    if [ ! -x "$prefix/bin/Lulospin" ]; then
      echo "The editor is not part of this build yet (no $prefix/bin/Lulospin)." >&2
      echo "Installed into $prefix:" >&2
      (cd "$prefix" && find . -type f | sort) >&2
      exit 1
    fi
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display to open the editor on (DISPLAY is not set). Installed into $prefix;" >&2
      echo "start it from a desktop session with: $prefix/bin/Lulospin" >&2
      exit 1
    fi
    exec "$prefix/bin/Lulospin" "${@:2}"
    ;;
  test)
    cd "$build"
    # A test that fails, or a run with no test at all, makes this command fail. The test programs
    # that open windows start X servers of their own (tools/own-display.sh); -noreset keeps this
    # one from starting over whenever its last client leaves, which would drop the connections of
    # the clients still connecting.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
