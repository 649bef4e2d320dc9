#!/usr/bin/env bash
# Builds the screenshot tool and renders every screen of its table into PNG
# files in build/screenshots/ (or the folder given), under a private Xvfb when
# there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
CORVANE_TARGETS=Screenshots bash scripts/build.sh
folder="${1:-build/screenshots}"
runner=()
if [ -z "${DISPLAY:-}" ]; then
    runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" build/tools/Screenshots/Screenshots "$folder"
