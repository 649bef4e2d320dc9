#!/usr/bin/env bash
# Builds the screenshot tool and renders every screen of its table into PNG
# files in build/screenshots/ (or the folder given), under a private Xvfb when
# there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build --parallel "$(nproc)" --target Screenshots
folder="${1:-build/screenshots}"
runner=()
if [ -z "${DISPLAY:-}" ]; then
    runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" build/tools/Screenshots/Screenshots "$folder"
