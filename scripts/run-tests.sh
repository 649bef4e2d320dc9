#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Window tests need a display: without one the tests run under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# The queues' two-thread stress test, once more under the thread sanitizer.
bash scripts/tsan-queues.sh
# The readers of outside files, on hostile input, under the address sanitizer.
bash scripts/asan-readers.sh
cd build
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
