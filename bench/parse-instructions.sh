#!/usr/bin/env bash
# Counts the instructions the reader executes to parse MIB files, per byte of
# MIB text: each file is read and parsed by a fresh reader (as the import
# reads a module it has not seen), under valgrind, and only the parse
# (tmibfile::parse) is counted; the file read and its decoding are counted
# apart. Figures that the machine's load does not move.
#
# usage: bench/parse-instructions.sh [FILE...]
#   FILE...   MIB files (default: the five largest under ../shared/mibs, each
#             on its own, then the first 150 juniper files together)
# OIDWRIGHT_PARSEFILES=PATH counts that build of oidwright_parsefiles (for
# instance an earlier one, for before and after) and builds nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
mibs=$(cd "$here/../shared/mibs" 2>/dev/null && pwd) || { echo "no ../shared/mibs beside the project" >&2; exit 1; }
tool=${OIDWRIGHT_PARSEFILES:-"$here/build/bench/oidwright_parsefiles"}
command -v valgrind >/dev/null || { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends valgrind >/dev/null; }
if [ -z "${OIDWRIGHT_PARSEFILES:-}" ]; then
  bash "$here/scripts/build.sh" >/dev/null
  cmake --build "$here/build" --target oidwright_parsefiles >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count NAME FILE...: one line with the bytes, the parse's instructions per
# byte and the file read's instructions per byte
count() {
  local name=$1; shift
  local bytes parse all
  bytes=$(cat "$@" | wc -c)
  valgrind --tool=callgrind --callgrind-out-file="$work/parse.cg" --toggle-collect='tmibfile::parse()' \
    "$tool" "$@" >/dev/null 2>&1
  parse=$(callgrind_annotate "$work/parse.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
  valgrind --tool=callgrind --callgrind-out-file="$work/load.cg" --toggle-collect='tmibfile::loadfromfile*' \
    "$tool" "$@" >/dev/null 2>&1
  all=$(callgrind_annotate "$work/load.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
  printf '%-36s %10s %12.1f %10.1f %10.1f\n' "$name" "$bytes" "$(awk -v p="$parse" 'BEGIN { print p / 1e6 }')" \
    "$(awk -v p="$parse" -v b="$bytes" 'BEGIN { print p / b }')" "$(awk -v p="$all" -v b="$bytes" 'BEGIN { print p / b }')"
}

printf '%-36s %10s %12s %10s %10s\n' files bytes parse_Mi parse/byte read/byte
if [ $# -gt 0 ]; then
  for f in "$@"; do count "${f#"$mibs"/}" "$f"; done
  exit 0
fi
mapfile -t largest < <(find "$mibs" -type f ! -name '*.md' -printf '%s %p\n' | sort -n -r | head -n 5 | cut -d' ' -f2-)
for f in "${largest[@]}"; do count "${f#"$mibs"/}" "$f"; done
mapfile -t juniper < <(find "$mibs/juniper" -maxdepth 1 -type f ! -name '*.md' | LC_ALL=C sort | head -n 150)
count "150 files of juniper" "${juniper[@]}"
