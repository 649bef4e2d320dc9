#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Corvane need.
# Runs as root; does nothing when everything is already there.
set -euo pipefail
packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source libjack-jackd2-dev libasound2-dev
    libflac-dev libvorbis-dev libogg-dev
    libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libssl-dev libpng-dev libjpeg-dev libjpeg62-turbo-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    liblua5.2-dev libfftw3-dev jackd2 xvfb xauth
    libgtest-dev libgmock-dev libbenchmark-dev
    zam-plugins libeigen3-dev
    fonts-bebas-neue fonts-cabin fonts-league-spartan fonts-dejavu-core
    xdg-utils
)
# The sound server the device tests start privately; its recommended session
# manager, PulseAudio service and D-Bus session are neither used nor wanted.
server_packages=(pipewire pipewire-bin pipewire-jack pipewire-alsa)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
missing_server=()
for p in "${server_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing_server+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_server[@]} -gt 0 ]; then
    apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_server[@]} -gt 0 ]; then
    echo "Installing: ${missing_server[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing_server[@]}"
fi
