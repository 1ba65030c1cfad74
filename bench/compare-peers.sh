#!/usr/bin/env bash
# Times our importer side by side with two widely used MIB tools on real
# modules: `oidwright-cli import` (the .oidlib written included),
# `smidump -f identifiers` and `snmptranslate -Tz -m MODULE`.
#
# usage: bench/compare-peers.sh [-r RUNS] [-n COUNT] [FILE...]
#   FILE...   MIB files to time (default: the COUNT largest under ../shared/mibs)
#   -r RUNS   runs per tool and file (default 5); medians are reported
#   -n COUNT  how many of the largest files to take by default (default 5)
#
# Each tool gets the file's vendor folder and ../shared/mibs/rfc as its search
# path. Prints, per file: median seconds and peak memory (MB) of each tool, and
# the ratio of our time to each peer's. Installs the peers when missing.
# A last line gives the time our program takes to start and end without any
# work (`oidwright-cli --version`), the part of every run no import can save.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
mibs=$(cd "$here/../shared/mibs" 2>/dev/null && pwd) || { echo "no ../shared/mibs beside the project" >&2; exit 1; }
rfc="$mibs/rfc"
cli="$here/build/src/cli/oidwright-cli"
runs=5
count=5
while getopts "r:n:" opt; do
  case $opt in
    r) runs=$OPTARG ;;
    n) count=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

need=()
command -v smidump >/dev/null || need+=(smitools)
command -v snmptranslate >/dev/null || need+=(snmp)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
bash "$here/scripts/build.sh" >/dev/null

if [ $# -eq 0 ]; then
  mapfile -t files < <(find "$mibs" -type f ! -name '*.md' -printf '%s %p\n' | sort -n -r | head -n "$count" | cut -d' ' -f2-)
else
  files=("$@")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median of the numbers on stdin
median() { sort -g | awk '{a[NR]=$1} END {if (NR==0) {print "nan"; exit} m=int((NR+1)/2); if (NR%2) print a[m]; else printf "%.4f\n", (a[m]+a[m+1])/2}'; }

# measure NAME CMD...: runs CMD $runs times; sets t_NAME (median s) and m_NAME (max peak MB)
measure() {
  local name=$1; shift
  local times=() mems=() i start end
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
    mems+=("$(tail -n 1 "$work/mem")")
  done
  printf -v "t_$name" '%s' "$(printf '%s\n' "${times[@]}" | median)"
  printf -v "m_$name" '%s' "$(printf '%s\n' "${mems[@]}" | sort -n | tail -n 1 | awk '{printf "%.1f", $1/1024}')"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

printf '%-42s %9s %7s %9s %7s %9s %7s %8s %8s\n' file ours_s MB smidump MB snmptr MB vs_smi vs_snmp
for f in "${files[@]}"; do
  vendor=$(dirname "$f")
  module=$(grep -a -m1 -o -E '^[[:space:]]*[A-Za-z][A-Za-z0-9-]*[[:space:]]+DEFINITIONS' "$f" | awk '{print $1}')
  measure ours "$cli" import --user-folder "$vendor/" --std-folder "$rfc/" --output "$work/out.oidlib" "$f"
  measure smi env SMIPATH="$vendor:$rfc" smidump -k -q -f identifiers "$f"
  measure snmp snmptranslate -M "$vendor:$rfc" -m "$module" -Tz
  printf '%-42s %9s %7s %9s %7s %9s %7s %8s %8s\n' "${f#"$mibs"/}" \
    "$t_ours" "$m_ours" "$t_smi" "$m_smi" "$t_snmp" "$m_snmp" \
    "$(ratio "$t_ours" "$t_smi")" "$(ratio "$t_ours" "$t_snmp")"
done
measure start "$cli" --version
printf 'start and end of oidwright-cli without work (--version): %s s, %s MB\n' "$t_start" "$m_start"
