#!/usr/bin/env bash
# Builds and runs the benchmarks, then prints the growth of each one (time per
# item at the largest size over time per item at the smallest; the target is
# at most 1.5) and how loading a 100,000-entry library compares with
# `xmllint --noout` on the same file (target: at most 2).
#
# usage: bench/run.sh [extra Google Benchmark flags, e.g. --benchmark_filter=Load]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/build.sh >/dev/null
bench=build/bench/oidwright_bench
command -v xmllint >/dev/null || { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libxml2-utils >/dev/null; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Five repetitions of each. This machine's noise moves single runs by 30-50%,
# in both directions for a ratio of two sizes: the growth is given from the
# medians and from the best runs (the cost with the least interference).
"$bench" --benchmark_min_time=0.3 --benchmark_repetitions=5 --benchmark_display_aggregates_only=true \
  --benchmark_out="$work/out.json" --benchmark_out_format=json "$@"

echo
echo "Growth (time per item at the largest size / at the smallest), from medians and best runs:"
python3 - "$work/out.json" <<'PY'
import json, sys, collections, statistics
runs = json.load(open(sys.argv[1]))["benchmarks"]
by = collections.defaultdict(lambda: collections.defaultdict(list))
for r in runs:
    if r.get("run_type", "iteration") != "iteration" or "per_item" not in r:
        continue
    name, _, arg = r.get("run_name", r["name"]).partition("/")
    if arg.isdigit():
        by[name][int(arg)].append(r["per_item"])
for name, sizes in by.items():
    lo, hi = min(sizes), max(sizes)
    med = {n: statistics.median(v) for n, v in sizes.items()}
    best = {n: min(v) for n, v in sizes.items()}
    figures = ", ".join(f"{n}: {med[n]*1e6:.2f} us" for n in sorted(sizes))
    verdict = lambda g: "ok" if g <= 1.5 else "OVER 1.5"
    gm, gb = med[hi] / med[lo], best[hi] / best[lo]
    print(f"  {name:<20} {figures}   growth {gm:.2f} {verdict(gm)} (best runs {gb:.2f} {verdict(gb)})")
PY

echo
echo "Loading a 100,000-entry library vs xmllint --noout:"
"$bench" --write-library "$work/big.oidlib" 100000
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for i in 1 2 3 4 5; do
  s=$EPOCHREALTIME; xmllint --noout "$work/big.oidlib"; e=$EPOCHREALTIME
  awk -v a="$s" -v b="$e" 'BEGIN { printf "%.4f\n", b - a }'
done | median > "$work/xmllint"
ours=$(python3 -c 'import json,sys; r=[b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_name", b["name"])=="BM_LoadLibrary/100000" and b.get("run_type")=="aggregate" and b.get("aggregate_name")=="median"]; print(r[0]["real_time"]/1000 if r else "nan")' "$work/out.json")
awk -v o="$ours" -v x="$(cat "$work/xmllint")" 'BEGIN { printf "  ours %.3f s, xmllint %.3f s, ratio %.2f (target <= 2)\n", o, x, o / x }'
