#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, then every fuzz
# target for a short smoke run (FUZZ_SMOKE_SECONDS each, default 3; 0 skips
# it). Fails when a test fails or a fuzz target finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j"$(nproc)")
smoke=${FUZZ_SMOKE_SECONDS:-3}
if [ "$smoke" -gt 0 ]; then
  bash tests/fuzz/run.sh "$smoke"
fi
