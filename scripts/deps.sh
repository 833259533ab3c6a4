# Sourced by ./run and ./test: makes sure the Debian packages the build needs are present.
# As root it installs what is missing; otherwise it prints the exact command and stops.

DISCPLAN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth x11-apps imagemagick fonts-liberation fonts-dejavu-core desktop-file-utils
)

# The 64-bit ARM cross build of ./test: compiler, C library and the emulator that runs it. Only
# that step needs them; it adds them to the list.
DISCPLAN_ARM64_PACKAGES=(
  g++-aarch64-linux-gnu libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross qemu-user
)

discplan_missing_packages() {
  local missing=() p
  for p in "${DISCPLAN_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  printf '%s\n' "${missing[@]}"
}

discplan_install_deps() {
  local missing
  mapfile -t missing < <(discplan_missing_packages)
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 || true
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    return 1
  fi
}
