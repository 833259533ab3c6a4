# shellcheck shell=bash
# Sourced by ./run and ./test: makes sure the Debian packages a task needs are present.
# As root it installs what is missing; otherwise it prints the exact command and stops.
# When nothing is missing it touches neither apt nor the network.
#
#   discplan_install_deps run          what ./run needs: build and start the programs
#   discplan_install_deps run test     what ./test needs on top: tests, benchmarks, packaging
#   discplan_install_deps arm64        the ARM64 cross build: cross compiler and qemu-user
#   discplan_install_deps fuzz         the fuzz build: clang and its compiler-rt
#
# Each list NAME is the array DISCPLAN_<NAME>_PACKAGES; a new list is one more array.

# shellcheck disable=SC2034  # the lists are read by name in discplan_packages
# Build and run the three programs (a packager's build with -DBUILD_TESTING=OFF needs only
# the first two lines; gettext compiles the catalogues), show the window on a virtual display
# and keep a screenshot of it, with Qt's own texts in the user's language; the DVD reader builds
# with libdvdnav's and libdvdread's headers and loads the libraries themselves when it reads a
# disc; mjpegtools' mplex makes the still of an SVCD's selection list.
DISCPLAN_RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config gettext iso-codes libavformat-dev libdvdnav-dev libdvdread-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libjpeg-dev nlohmann-json3-dev
  xvfb xauth x11-utils imagemagick fonts-liberation fonts-dejavu-core qt6-translations-l10n
  libdvdnav4 libdvdread8 mjpegtools fonts-wqy-zenhei
)

# The tests and benchmarks, and the checks of the desktop entry, the AppStream metainfo and
# the Debian package (file and dpkg-dev compute the package's Depends); the UI tests switch
# Qt's accessibility on through its platform layer (qt6-base-private-dev); the real encodes of
# discplan-calc --ffmpeg and the authored DVD image that --check-fit is held to, and lsdvd beside
# the DVD reader, and an SVCD's selection list authored with its still.
DISCPLAN_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev clang-format qt6-base-private-dev
  desktop-file-utils appstream dpkg-dev file lintian
  ffmpeg dvdauthor genisoimage vcdimager xorriso libxml2-utils lsdvd mjpegtools
)

# The 64-bit ARM cross build of ./test: compiler, C library and the emulator that runs it.
DISCPLAN_ARM64_PACKAGES=(
  g++-aarch64-linux-gnu libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross qemu-user
)

# libFuzzer ships with clang's compiler-rt, whose package is named after clang's major version;
# that package is added once clang is in (see discplan_derived_packages).
DISCPLAN_FUZZ_PACKAGES=(
  clang
)

# Fills the array DISCPLAN_WANTED with the packages of the lists named.
discplan_packages() {
  local list var
  DISCPLAN_WANTED=()
  for list in "$@"; do
    var="DISCPLAN_${list^^}_PACKAGES"
    if ! declare -p "$var" >/dev/null 2>&1; then
      echo "deps.sh: no package list '$list'" >&2
      return 1
    fi
    var="${var}[@]"
    DISCPLAN_WANTED+=("${!var}")
  done
}

# The compiler-rt package of the clang on PATH, e.g. libclang-rt-14-dev for clang 14.
discplan_compiler_rt_package() {
  local version
  version=$(clang -dumpversion 2>/dev/null) || return 1
  echo "libclang-rt-${version%%.*}-dev"
}

# Adds to DISCPLAN_WANTED the packages of a list whose names depend on what the list itself
# installs.
discplan_derived_packages() {
  local p
  DISCPLAN_WANTED=()
  case "$1" in
    fuzz)
      p=$(discplan_compiler_rt_package) || {
        echo "deps.sh: clang -dumpversion failed; cannot name clang's compiler-rt package" >&2
        return 1
      }
      DISCPLAN_WANTED+=("$p")
      ;;
  esac
}

# The packages given that are not installed, one a line; nothing at all when none is missing.
discplan_missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      printf '%s\n' "$p"
    fi
  done
}

# Installs the packages given that are missing.
discplan_ensure_packages() {
  local missing=()
  mapfile -t missing < <(discplan_missing_packages "$@")
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    # Other apt users may hold the lock for a while; wait for it rather than fail.
    apt-get -o DPkg::Lock::Timeout=300 update -qq >&2 || true
    apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}" >&2
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    return 1
  fi
}

# Installs what the lists named (default: run) need and is missing.
discplan_install_deps() {
  local lists=("$@") list
  [ "${#lists[@]}" -eq 0 ] && lists=(run)
  discplan_packages "${lists[@]}" || return 1
  discplan_ensure_packages "${DISCPLAN_WANTED[@]}" || return 1
  for list in "${lists[@]}"; do
    discplan_derived_packages "$list" || return 1
    discplan_ensure_packages "${DISCPLAN_WANTED[@]}" || return 1
  done
}
