#!/usr/bin/env bash
# Runs the whole ctest suite of build/ several times in a row and counts the
# runs that passed, to show that no test depends on the machine being idle.
#   bash scripts/repeat-tests.sh [RUNS] [--load] [--fresh]
# --load keeps one busy process per core running beside the tests (ended with
# the script, also when it is interrupted). --fresh removes ctest's cost data
# before each run, so the tests start in the order a fresh clone (what CI runs)
# starts them, not the longest first. Each failed run's failing tests are
# listed, and every run's log is kept in build/repeat-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
load=0
fresh=0
suffix=""
for arg in "$@"; do
    case "$arg" in
        --load) load=1; suffix="$suffix-load" ;;
        --fresh) fresh=1; suffix="$suffix-fresh" ;;
        ''|*[!0-9]*) echo "usage: $0 [RUNS] [--load] [--fresh]" >&2; exit 2 ;;
        *) runs=$arg ;;
    esac
done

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
    if [ "$fresh" = 1 ]; then
        rm -f build/Testing/Temporary/CTestCostData.txt
    fi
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
