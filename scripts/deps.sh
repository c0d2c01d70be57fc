# Shared by scripts/test and scripts/run: makes sure the Debian packages a step needs are there.
# Installs them with apt-get when run as root; otherwise prints the exact command and fails.
# Every package is installed without its recommendations, so that a new machine gets the same,
# named set every time: a recommendation pulls in a hundred packages, fonts among them, that
# change what the program draws.

# quindo_require_packages PACKAGE...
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
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    return 1
  fi
}

QUINDO_BUILD_PACKAGES=(cmake ninja-build g++ nlohmann-json3-dev libfltk1.3-dev fluid libx11-dev libfontconfig-dev
                       fonts-ipafont-gothic librsvg2-bin)
# Installed on purpose for the tests, and visible to the Linux window and to Wine: Droid Sans
# Fallback holds CJK glyphs and no Latin ones, so a program that draws with whatever face the
# font matcher offers shows boxes for its digits. The window tests pass with it present.
QUINDO_HOSTILE_FONT_PACKAGES=(fonts-droid-fallback)
QUINDO_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev xvfb openbox
                      clang libclang-rt-14-dev clang-format valgrind strace python3-pandas
                      r-base-core r-cran-data.table libpng-dev "${QUINDO_HOSTILE_FONT_PACKAGES[@]}")
# scripts/build-windows: quindo.exe with mingw-w64 (the -posix thread model) and its installer.
QUINDO_WINDOWS_BUILD_PACKAGES=(cmake ninja-build nlohmann-json3-dev g++-mingw-w64-x86-64-posix
                               wixl msitools librsvg2-bin icoutils)
# scripts/test-windows, besides those: the tests under Wine and quindo.exe driven from Linux.
# (wine's recommendations are a hundred multimedia packages that nothing here uses).
QUINDO_WINDOWS_TEST_PACKAGES=(wine wine64 googletest locales xvfb openbox libx11-dev libxtst-dev
                              osslsigncode openssl "${QUINDO_HOSTILE_FONT_PACKAGES[@]}")
