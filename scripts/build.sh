#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info).
# Extra arguments go to the cmake configure step, e.g. -DOIDWRIGHT_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
