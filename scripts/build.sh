#!/usr/bin/env bash
# Configures and builds Corvane in build/ (Release). Extra arguments go to cmake's configure step;
# CORVANE_TARGETS (blank-separated) builds only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths relative to the checkout, so that the compiler cache serves any clone.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
fi
targets=()
for t in ${CORVANE_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
