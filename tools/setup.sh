#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Veskand needs.
# Idempotent: packages already present are skipped, and the package index is refreshed once.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git patch
  # JUCE 7.0.5 modules and the CMake package (pulls the X11/ALSA/FreeType/GL headers)
  juce-modules-source libxcursor-dev libfontconfig1-dev libxtst-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # a display for window tests, a window manager that decides the focus there as a desktop does,
  # image tools for the gallery and the README's screenshots
  xvfb xauth x11-utils openbox imagemagick optipng
  # a real VST3 host for the end-to-end session test
  ardour
  # cutting the widget library's static typefaces out of the packaged variable fonts
  python3 python3-fonttools python3-brotli
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The widget library's typeface (Archivo, OFL 1.1) comes from the npm registry; the build instances
# its six faces from the package's variable fonts.
font_package="@fontsource-variable/archivo"
font_version="5.3.0"
if ! command -v npm >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends npm
fi
font_dir="$(npm root -g)/$font_package"
if ! grep -qs "\"version\": \"$font_version\"" "$font_dir/package.json"; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && [ ! -w "$(npm root -g)" ] && SUDO="sudo"
  $SUDO npm install --global --no-audit --no-fund "$font_package@$font_version"
fi
echo "setup: all packages present"
