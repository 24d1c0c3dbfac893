#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs (with --tests, also what the tests need).
# Only missing packages are installed, so running it again does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    # The user manual: Markdown to HTML to PDF.
    pandoc weasyprint fonts-dejavu-core
)

if [[ "${1:-}" == "--tests" ]]; then
    # clang 22 brings RealtimeSanitizer, which proves the audio callback never blocks;
    # llvm-22 has the symbolizer its sanitizer reports need to name functions.
    packages+=(googletest libgtest-dev libbenchmark-dev lilv-utils xvfb xauth clang-22 libclang-rt-22-dev llvm-22 locales)
    # An LV2 host of our own on lilv for the presets, and a real DAW session (ardour7-lua).
    packages+=(liblilv-dev lv2-dev ardour)
    # The editor in real hosts on the virtual display: an LV2 host on a dummy JACK server,
    # and the X tools that find windows, read their sizes and capture pixels.
    packages+=(jalv jackd2 xdotool x11-utils imagemagick)
    # Pages, text and pictures of the built manual.
    packages+=(poppler-utils)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests read states and presets under a locale whose decimal mark is a comma, as many
# hosts set one.
if [[ "${1:-}" == "--tests" ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
