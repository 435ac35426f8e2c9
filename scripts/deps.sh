#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those
# that are missing. Non-interactive; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # the fuzz targets: clang with libFuzzer and its sanitizers
  clang
  # Qt 6: Core, Gui, Widgets, PrintSupport (OpenGL headers are needed by Qt6Gui's CMake files)
  qt6-base-dev libgl-dev libglx-dev libopengl-dev libxkbcommon-dev
  # Qt's own dialogs in Swedish
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev libsqlite3-dev
  # the iconv program (libc-bin; the code page test uses glibc's own converters), flock(1) (util-linux)
  libc-bin util-linux
  # PDF checks
  poppler-utils qpdf
  # checks of the grid viewer's web files: xmllint, xsltproc, headless Chromium
  libxml2-utils xsltproc chromium
  # the smoke test of the real program and looking at its windows: a virtual X server,
  # xdotool to find and drive windows, imagemagick's import for screenshots
  xvfb xauth xdotool imagemagick
  # e-mail: SMTP over libcurl with OpenSSL, the password in the desktop keyring,
  # and the local SMTP server of the mail tests
  libcurl4-openssl-dev libssl-dev qtkeychain-qt6-dev python3-aiosmtpd
  # the SQL script loaded into a server of the test's own
  mariadb-server mariadb-client
  # fonts: metric twins of Arial, Times New Roman and Courier New
  fonts-liberation2 fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "deps: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
