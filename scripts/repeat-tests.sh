#!/usr/bin/env bash
# Runs the whole ctest suite of build/ several times in a row and counts the
# runs that passed, to show that no test depends on the machine being idle.
#   bash scripts/repeat-tests.sh [RUNS] [--load]
# --load keeps one busy process per core running beside the tests (ended with
# the script, also when it is interrupted). Each failed run's failing tests are
# listed, and every run's log is kept in build/repeat-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
load=0
suffix=""
if [ "${2:-}" = "--load" ]; then
    load=1
    suffix="-load"
fi

busy=()
stop_load() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop_load EXIT
if [ "$load" = 1 ]; then
    for _ in $(seq "$(nproc)"); do
        yes > /dev/null &
        busy+=($!)
    done
fi

runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

mkdir -p build/repeat-logs
passed=0
failed=0
for run in $(seq "$runs"); do
    log="build/repeat-logs/run-$run$suffix.txt"
    started=$(date +%s)
    if (cd build && "${runner[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 600) > "$log" 2>&1; then
        passed=$((passed + 1))
        echo "run $run: passed in $(( $(date +%s) - started )) s ($(grep -E 'tests passed' "$log" | tail -n 1))"
    else
        failed=$((failed + 1))
        echo "run $run: FAILED in $(( $(date +%s) - started )) s"
        sed -n '/The following tests FAILED/,$p' "$log"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
