#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Corvane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/Source/Application/Corvane ]; then
    exec build/Source/Application/Corvane "$@"
fi
echo "Built the engine and recognition libraries, their tests and benchmarks."
echo "The application itself does not exist yet, so there is nothing to start."
