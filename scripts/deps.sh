# Shared by scripts/test and scripts/run: makes sure the Debian packages a step needs are there.
# Installs them with apt-get when run as root; otherwise prints the exact command and fails.

quindo_require_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

QUINDO_BUILD_PACKAGES=(cmake ninja-build g++ nlohmann-json3-dev libfltk1.3-dev libx11-dev libfontconfig-dev
                       fonts-ipafont-gothic)
QUINDO_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev xvfb openbox
                      clang libclang-rt-14-dev valgrind)
# scripts/build-windows: quindo.exe with mingw-w64 (the -posix thread model) and its installer.
QUINDO_WINDOWS_BUILD_PACKAGES=(cmake ninja-build nlohmann-json3-dev g++-mingw-w64-x86-64-posix
                               wixl msitools)
