#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Corvane. Without a
# display it runs under a private X server (xvfb-run) with its audio on a JACK
# server on the dummy driver, started here unless one already runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
program=build/Source/Application/Corvane
if [ -n "${DISPLAY:-}" ]; then
    exec "$program" "$@"
fi
jack_pid=""
if ! jack_lsp >/dev/null 2>&1; then
    jackd -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
    jack_pid=$!
    sleep 1
fi
trap '[ -z "$jack_pid" ] || kill "$jack_pid"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
