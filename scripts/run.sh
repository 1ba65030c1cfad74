#!/usr/bin/env bash
# Installs what is missing, builds, and starts the importer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -x build/src/editor/oidwright ]; then
  exec build/src/editor/oidwright "$@"
fi
echo "The importer's window is not built yet; starting the command-line importer instead." >&2
exec build/src/cli/oidwright-cli "${@:---help}"
