#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each, one after the other at the lowest
# priority, for SECONDS seconds. Prints executions and findings per target and
# exits with 1 when any target found something (the inputs are kept under
# build-fuzz/findings/TARGET/, ready for minimising into
# tests/fuzz/regressions/TARGET/).
#
#   tests/fuzz/run.sh SECONDS [TARGET...]
#
# The working corpus of each target grows under build-fuzz/corpus/TARGET
# across runs; the seeds are the test fixtures, stdmib/ and, for runs of a
# minute or more, ../shared/mibs when that folder is present.
# Environment: FUZZ_BUILD (build folder, default build-fuzz), FUZZ_ARGS (more
# libFuzzer options).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: tests/fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
all=(mibreader import oidlib textdecoding splitter replacelist)
targets=("${@:-${all[@]}}")
if [ $# -eq 0 ]; then targets=("${all[@]}"); fi

build=${FUZZ_BUILD:-$root/build-fuzz}
bash scripts/setup-fuzz.sh
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DOIDWRIGHT_FUZZ=ON -DOIDWRIGHT_BUILD_TESTS=OFF -DOIDWRIGHT_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
fuzzbuild=()
for t in "${targets[@]}"; do fuzzbuild+=(--target "fuzz_$t"); done
nice -n 19 cmake --build "$build" -j2 "${fuzzbuild[@]}" >"$build/build.log" 2>&1 || {
  tail -50 "$build/build.log"
  echo "fuzz build failed (log: $build/build.log)" >&2
  exit 2
}

# Seeds: committed and generated, never copied into the repository.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{mib,oidlib,text,replacelist}
cp tests/*/fixtures/*.mib tests/import/fixtures/*/*.mib tests/import/fixtures/program/stdmib/*.mib stdmib/*.mib "$seeds/mib/" 2>/dev/null || true
cp tests/*/fixtures/*.oidlib tests/xml/fixtures/*.xml "$seeds/oidlib/" 2>/dev/null || true
FUZZ_WRITE_SEEDS="$seeds/oidlib" "$build/tests/fuzz/fuzz_oidlib" >/dev/null 2>&1 || true
cp "$seeds"/mib/* "$seeds/text/"
printf '\xff\xfeA\x00\x0d\x00\x0a\x00\x00\xd8B\x00' >"$seeds/text/utf16le-broken-surrogate"
printf '\xfe\xff\x00A\x00\x0d\xdc\x00\x00\x0a' >"$seeds/text/utf16be-lone-low"
printf '\xef\xbb\xbfa\r\nb\rc\n\xc3\xa9\xe2\x82' >"$seeds/text/utf8-cut"
printf 'caf\xe9 \x80\x9f\r\n\r\r\n\n' >"$seeds/text/cp1252"
printf 'Table=Tbl\r\nCount=Cnt\r\n=x\r\nconn\r\n\r\nIP=ip address\n' >"$seeds/replacelist/list.txt"
printf '\xff\xfeT\x00=\x00t\x00\n\x00' >"$seeds/replacelist/utf16.txt"
# Several modules in one file for the splitter.
cat stdmib/SNMPv2-SMI.mib stdmib/SNMPv2-TC.mib tests/import/fixtures/program/stdmib/ZQ-SMI.mib >"$seeds/mib/three-modules.mib"
shared=$root/../shared/mibs
extra=()

declare -A seedset=([mibreader]=mib [import]=mib [splitter]=mib [oidlib]=oidlib [textdecoding]=text [replacelist]=replacelist)
declare -A dict=([mibreader]=smi [import]=smi [splitter]=smi [oidlib]=oidlib [textdecoding]=smi [replacelist]=smi)
declare -A maxlen=([mibreader]=8192 [import]=8192 [splitter]=8192 [oidlib]=8192 [textdecoding]=4096 [replacelist]=2048)

# The targets write a file per execution: into memory where there is room.
tmp=${FUZZ_TMPDIR:-/dev/shm}
if ! [ -d "$tmp" ] || ! [ -w "$tmp" ]; then tmp=${TMPDIR:-/tmp}; fi

status=0
summary=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  findings=$build/findings/$t
  mkdir -p "$corpus" "$findings"
  extra=()
  if [ "$seconds" -ge 60 ] && [ -d "$shared" ] && [ "${seedset[$t]}" = mib ]; then extra=("$shared"); fi
  before=$(find "$findings" -type f | wc -l)
  log=$build/fuzz-$t.log
  # A directory argument is read recursively only one level deep, so the
  # shared collection goes in through a list of its files.
  if [ ${#extra[@]} -gt 0 ]; then
    mkdir -p "$build/shared-seeds"
    find "$shared" -type f -size -${maxlen[$t]}c -print0 | xargs -0 -r cp -t "$build/shared-seeds" 2>/dev/null || true
    extra=("$build/shared-seeds")
  fi
  set +e
  TMPDIR=$tmp nice -n 19 "$build/tests/fuzz/fuzz_$t" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len="${maxlen[$t]}" \
    -dict="tests/fuzz/${dict[$t]}.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
    ${FUZZ_ARGS:-} "$corpus" "$seeds/${seedset[$t]}" "${extra[@]}" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  # libFuzzer keeps an input that took over ten seconds by the wall clock
  # (and stops at one that took over twenty); at the lowest priority on a
  # busy machine, or with the process stopped for a while, waiting alone can
  # take that long. Each one is run once more on its own: one that now takes
  # under a second is no finding and is dropped; a real hang stays.
  for slow in "$findings"/slow-unit-* "$findings"/timeout-*; do
    [ -e "$slow" ] || continue
    start=$EPOCHREALTIME
    timeout 60 "$build/tests/fuzz/fuzz_$t" "$slow" >/dev/null 2>&1 || continue
    if awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a < 1) }'; then
      echo "$t: $(basename "$slow") takes $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') s on its own; dropped" >>"$log"
      rm -f "$slow"
      # A time-out ends the run; one dropped here ended it early, no more.
      case $(basename "$slow") in timeout-*) rc=0; echo "$t: ended early by that time-out" >>"$log" ;; esac
    fi
  done
  # Stopped by hand (Ctrl-C): the executions so far count, and nothing was found.
  if [ "$rc" -eq 72 ] && grep -a -q 'libFuzzer: run interrupted' "$log"; then
    rc=0
    echo "$t: interrupted" >>"$log"
  fi
  after=$(find "$findings" -type f | wc -l)
  new=$((after - before))
  if [ "$rc" -ne 0 ] || [ "$new" -gt 0 ]; then
    status=1
    echo "== $t: FINDING (exit $rc), log $log"
    grep -a -E 'ERROR|SUMMARY|harness check|Test unit written|terminate|interrupted' "$log" | head -8 || true
  fi
  line=$(printf '%-13s %12s executions in %ss, %s new findings' "$t" "${runs:-?}" "$seconds" "$new")
  summary+=("$line")
  echo "$(date -u +%FT%TZ) $line" >>"$build/history.txt"
done

echo
echo "fuzz run of ${seconds}s per target ($build):"
printf '  %s\n' "${summary[@]}"
failed=0
for line in "${summary[@]}"; do
  case $line in *" 0 new findings") ;; *) failed=$((failed + 1)) ;; esac
done
[ "$status" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
echo "fuzz: $(( ${#summary[@]} - failed )) passed, $failed failed"
if [ "$status" -ne 0 ]; then
  echo "FUZZING FOUND PROBLEMS: see build-fuzz/findings/ and the logs above" >&2
fi
exit "$status"
