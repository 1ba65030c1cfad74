#!/usr/bin/env bash
# Times our importer side by side with two widely used MIB tools on real
# modules: `oidwright-cli import` (the .oidlib written included),
# `smidump -f identifiers` and `snmptranslate -Tz -m MODULE`.
#
# usage: bench/compare-peers.sh [-i|-s] [-r RUNS] [-n COUNT] [FILE...]
#        bench/compare-peers.sh -b [-i|-s] [-r RUNS] [-n COUNT] FOLDER | FILE...
#   FILE...   MIB files to time (default: the COUNT largest under ../shared/mibs)
#   -r RUNS   runs per tool and file (default 5), the three tools taking turns
#             run by run; medians are reported
#   -n COUNT  how many of the largest files to take by default (default 5)
#   -b        batch mode: all files in one run of each tool, as a whole vendor
#             folder is imported: `oidwright-cli import --output OUT FILE...`,
#             `snmptranslate -m MOD1:MOD2:...` and `smidump FILE...`. With a
#             FOLDER, its first COUNT files in name order (default 150) that
#             our importer imports on its own without an error (a file with a
#             missing import or a syntax error would stop the run; they are
#             named and left out)
#   -s        also times our import with the wait for the disk left out: each
#             round runs it once more with fdatasync and fsync preloaded as
#             calls that return at once (bench/nosync.c), and two more columns
#             give its median and its ratio to snmptranslate. The crash-safe
#             save (temporary file, fdatasync, rename) is part of every real
#             import and of the ratios above; this shows what it weighs in
#             them, as the peers write nothing durable
#   -i        instead of timing, counts the instructions each tool executes, in
#             one run under valgrind (cachegrind, every thread counted), and
#             prints millions of instructions and their ratios: figures the
#             machine's load does not move, for telling whether a change made
#             the import do less work (the time it takes also depends on how
#             the work uses memory and branches). Installs valgrind when missing
#
# Each tool gets the file's vendor folder (in batch mode: the first file's)
# and ../shared/mibs/rfc as its search path. Prints, per file or batch: median
# seconds and peak memory (MB) of each tool, and the ratio of our time to each
# peer's: the median of the rounds' ratios, each round timing the three tools
# one after the other. Installs the peers when missing.
# A last line gives the time our program takes to start and end without any
# work (`oidwright-cli --version`), the part of every run no import can save.
# OIDWRIGHT_CLI=PATH times that oidwright-cli (for instance an earlier build,
# to compare before and after a change) and builds nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
mibs=$(cd "$here/../shared/mibs" 2>/dev/null && pwd) || { echo "no ../shared/mibs beside the project" >&2; exit 1; }
rfc="$mibs/rfc"
cli=${OIDWRIGHT_CLI:-"$here/build/src/cli/oidwright-cli"}
runs=5
count=
batch=false
instructions=false
nosync=false
while getopts "r:n:bis" opt; do
  case $opt in
    r) runs=$OPTARG ;;
    n) count=$OPTARG ;;
    b) batch=true ;;
    i) instructions=true ;;
    s) nosync=true ;;
    *) sed -n '2,41p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if $nosync && $instructions; then
  echo "-s times runs; it does not go with -i" >&2
  exit 2
fi

need=()
command -v smidump >/dev/null || need+=(smitools)
command -v snmptranslate >/dev/null || need+=(snmp)
[ -x /usr/bin/time ] || need+=(time)
if $instructions; then command -v valgrind >/dev/null || need+=(valgrind); fi
if $nosync; then command -v cc >/dev/null || need+=(gcc); fi
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
[ -n "${OIDWRIGHT_CLI:-}" ] || bash "$here/scripts/build.sh" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if $nosync; then
  cc -O2 -shared -fPIC -o "$work/nosync.so" "$here/bench/nosync.c"
fi

if $batch; then
  [ $# -gt 0 ] || { echo "batch mode needs a FOLDER or FILEs" >&2; exit 2; }
  if [ $# -eq 1 ] && [ -d "$1" ]; then
    folder=$(cd "$1" && pwd)
    files=()
    while IFS= read -r f; do
      [ ${#files[@]} -lt "${count:-150}" ] || break
      if "$cli" import --user-folder "$folder/" --std-folder "$rfc/" --output "$work/one.oidlib" "$f" >/dev/null 2>"$work/one.err"; then
        files+=("$f")
      elif [ $? -eq 1 ]; then
        files+=("$f") # written, with objects that did not resolve
      else
        echo "left out $f: $(head -n 1 "$work/one.err")" >&2
      fi
    done < <(find "$folder" -maxdepth 1 -type f ! -name '*.md' ! -name 'README*' | LC_ALL=C sort)
  else
    files=("$@")
  fi
elif [ $# -eq 0 ]; then
  mapfile -t files < <(find "$mibs" -type f ! -name '*.md' -printf '%s %p\n' | sort -n -r | head -n "${count:-5}" | cut -d' ' -f2-)
else
  files=("$@")
fi

# median of the numbers on stdin
median() { sort -g | awk '{a[NR]=$1} END {if (NR==0) {print "nan"; exit} m=int((NR+1)/2); if (NR%2) print a[m]; else printf "%.4f\n", (a[m]+a[m+1])/2}'; }

# runone NAME CMD...: one run of CMD; appends its seconds and peak KB to
# the lists of NAME
runone() {
  local name=$1; shift
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }' >>"$work/t_$name"
  tail -n 1 "$work/mem" >>"$work/m_$name"
}

# summarize NAME: sets t_NAME (median s) and m_NAME (max peak MB) from the
# runs of NAME
summarize() {
  printf -v "t_$1" '%s' "$(median <"$work/t_$1")"
  printf -v "m_$1" '%s' "$(sort -n "$work/m_$1" | tail -n 1 | awk '{printf "%.1f", $1/1024}')"
}

# countone NAME CMD...: sets t_NAME to the millions of instructions one run
# of CMD executes, and m_NAME to "-"
countone() {
  local name=$1; shift
  rm -f "$work"/vg.*
  # Children too: smidump is started through env.
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null --trace-children=yes \
    --log-file="$work/vg.%p" "$@" >/dev/null 2>&1 || true
  printf -v "t_$name" '%s' "$(cat "$work"/vg.* | awk '/I +refs:/ { gsub(",", "", $NF); n += $NF } END { printf "%.1f", n / 1e6 }')"
  printf -v "m_$name" '%s' -
}

# measure3: runs the commands in the arrays ours, smi and snmp in turn, $runs
# rounds (ours, smidump, snmptranslate, ours, ...), so that a machine that
# speeds up or slows down during the call weighs on all three alike; then
# summarizes each. With -i, counts the instructions of one run of each.
measure3() {
  local i name
  if $instructions; then
    countone ours "${ours[@]}"
    countone smi "${smi[@]}"
    countone snmp "${snmp[@]}"
    r_smi=$(ratio "$t_ours" "$t_smi")
    r_snmp=$(ratio "$t_ours" "$t_snmp")
    return
  fi
  rm -f "$work"/t_* "$work"/m_*
  for ((i = 0; i < runs; i++)); do
    runone ours "${ours[@]}"
    if $nosync; then LD_PRELOAD=$work/nosync.so runone nosync "${ours[@]}"; fi
    runone smi "${smi[@]}"
    runone snmp "${snmp[@]}"
  done
  for name in ours smi snmp; do summarize "$name"; done
  r_smi=$(pairedratio smi)
  r_snmp=$(pairedratio snmp)
  if $nosync; then
    summarize nosync
    r_nosync=$(pairedratio snmp nosync)
  fi
}

# The two columns of -s for the last measure3, or nothing.
nosynccolumns() {
  if $nosync; then printf ' %9s %8s' "$t_nosync" "$r_nosync"; fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# pairedratio NAME [OURS]: the median, over the rounds, of our time (or
# OURS's) over NAME's in the same round: a machine that drifts during the
# call moves both times of a round alike, so this holds better than the
# ratio of the two medians
pairedratio() {
  paste "$work/t_${2:-ours}" "$work/t_$1" | awk '$2 > 0 { print $1 / $2 }' | median | awk '{ if ($1 == "nan") print "n/a"; else printf "%.2f", $1 }'
}

# The module name of a file's first header.
modulename() { grep -a -m1 -o -E '^[[:space:]]*[A-Za-z][A-Za-z0-9-]*[[:space:]]+DEFINITIONS' "$1" | awk '{print $1}'; }

if $instructions; then
  printf '%-42s %9s %7s %9s %7s %9s %7s %8s %8s\n' file ours_Mi - smidump - snmptr - vs_smi vs_snmp
else
  printf '%-42s %9s %7s %9s %7s %9s %7s %8s %8s' file ours_s MB smidump MB snmptr MB vs_smi vs_snmp
  if $nosync; then printf ' %9s %8s' nosync_s vs_snmp; fi
  printf '\n'
fi
if $batch; then
  vendor=$(dirname "${files[0]}")
  modules=$(for f in "${files[@]}"; do modulename "$f"; done | paste -sd:)
  ours=("$cli" import --user-folder "$vendor/" --std-folder "$rfc/" --output "$work/out.oidlib" "${files[@]}")
  smi=(env SMIPATH="$vendor:$rfc" smidump -k -q -f identifiers "${files[@]}")
  snmp=(snmptranslate -M "$vendor:$rfc" -m "$modules" -Tz)
  measure3
  printf '%-42s %9s %7s %9s %7s %9s %7s %8s %8s%s\n' "${#files[@]} files of ${vendor#"$mibs"/}" \
    "$t_ours" "$m_ours" "$t_smi" "$m_smi" "$t_snmp" "$m_snmp" \
    "$r_smi" "$r_snmp" "$(nosynccolumns)"
  files=()
fi
for f in "${files[@]}"; do
  vendor=$(dirname "$f")
  module=$(modulename "$f")
  ours=("$cli" import --user-folder "$vendor/" --std-folder "$rfc/" --output "$work/out.oidlib" "$f")
  smi=(env SMIPATH="$vendor:$rfc" smidump -k -q -f identifiers "$f")
  snmp=(snmptranslate -M "$vendor:$rfc" -m "$module" -Tz)
  measure3
  printf '%-42s %9s %7s %9s %7s %9s %7s %8s %8s%s\n' "${f#"$mibs"/}" \
    "$t_ours" "$m_ours" "$t_smi" "$m_smi" "$t_snmp" "$m_snmp" \
    "$r_smi" "$r_snmp" "$(nosynccolumns)"
done
if $instructions; then
  countone start "$cli" --version
  printf 'start and end of oidwright-cli without work (--version): %s million instructions\n' "$t_start"
  exit 0
fi
rm -f "$work"/t_start "$work"/m_start
for ((i = 0; i < runs; i++)); do runone start "$cli" --version; done
summarize start
printf 'start and end of oidwright-cli without work (--version): %s s, %s MB\n' "$t_start" "$m_start"
