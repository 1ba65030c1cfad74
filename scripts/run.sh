#!/usr/bin/env bash
# Installs what is missing, builds, and starts the importer's window. Where no
# display can be opened, oidwright says so in one line and names oidwright-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/src/editor/oidwright "$@"
