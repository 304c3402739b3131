#!/usr/bin/env bash
# Speed ratio of two builds of the Auto-fit benchmark, measured in one run.
#
#   tools/compare_auto_fit.sh BASE_BENCH NEW_BENCH [ROUNDS] [REPETITIONS]
#
# BASE_BENCH and NEW_BENCH are two auto_fit_bench binaries (e.g. one built from an
# older commit in a scratch worktree, one from this tree). The two run in turn,
# base, new, base, new, ... ROUNDS times (default 3), each with REPETITIONS
# repetitions (default 5), so that a change of the machine's load falls on both
# alike (on one processor, see PIN_CPU). Prints for each benchmark the median CPU time of each binary over all its
# repetitions and the ratio base/new; with COUNT_INSTRUCTIONS=1 also the
# instructions of one iteration of each binary's benchmarks (valgrind). Extra arguments for both binaries
# can be given in BENCH_ARGS (e.g. BENCH_ARGS=--benchmark_filter=eu152).
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 BASE_BENCH NEW_BENCH [ROUNDS] [REPETITIONS]" >&2
  exit 2
fi
base=$1
new=$2
rounds=${3:-3}
reps=${4:-5}
for b in "$base" "$new"; do
  if [[ ! -x $b ]]; then
    echo "$0: not an executable: $b" >&2
    exit 2
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
read -r -a extra <<<"${BENCH_ARGS:-}"
# Both binaries on one processor (PIN_CPU, default 1; PIN_CPU=none for no pinning),
# so that neither gains from where the scheduler happens to put it.
pin=()
if [[ ${PIN_CPU:-1} != none ]] && command -v taskset >/dev/null 2>&1; then pin=(taskset -c "${PIN_CPU:-1}"); fi

run() {  # run BINARY JSON_FILE
  "${pin[@]}" "$1" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=false \
    --benchmark_out="$2" --benchmark_out_format=json "${extra[@]}" >/dev/null 2>&1
}

for ((r = 1; r <= rounds; ++r)); do
  run "$base" "$out/base_$r.json"
  run "$new" "$out/new_$r.json"
done

python3 - "$out" "$rounds" <<'EOF'
import json, statistics, sys
folder, rounds = sys.argv[1], int(sys.argv[2])

def cpu_ms(kind):
    times = {}
    for r in range(1, rounds + 1):
        with open(f"{folder}/{kind}_{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") != "iteration" or "error_occurred" in b:
                    continue
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
                times.setdefault(b["run_name"], []).append(b["cpu_time"] * scale)
    return times

base, new = cpu_ms("base"), cpu_ms("new")
print(f"{'benchmark':40} {'base ms':>10} {'new ms':>10} {'ratio':>7}")
for name in base:
    if name not in new:
        continue
    b, n = statistics.median(base[name]), statistics.median(new[name])
    print(f"{name:40} {b:10.3f} {n:10.3f} {b / n:7.2f}")
EOF

# Instructions of the fit itself (fit_region_command, one iteration of each
# benchmark), by valgrind's callgrind: deterministic where the times are not,
# but slow, so only on request (COUNT_INSTRUCTIONS=1).
if [[ ${COUNT_INSTRUCTIONS:-0} == 1 ]] && command -v valgrind >/dev/null 2>&1; then
  names=$("$new" --benchmark_list_tests "${extra[@]}" 2>/dev/null)
  printf '%-40s %14s %14s %7s\n' "instructions" "base" "new" "ratio"
  for name in $names; do
    counts=()
    for b in "$base" "$new"; do
      valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='fit::fit_region_command*' \
        "$b" --benchmark_filter="^${name}\$" --benchmark_min_time=0 >/dev/null 2>"$out/callgrind.txt" || true
      counts+=("$(awk '/Collected/ {print $4}' "$out/callgrind.txt")")
    done
    python3 -c "import sys; b, n = int(sys.argv[2]), int(sys.argv[3]); print(f'{sys.argv[1]:40} {b:14d} {n:14d} {b / n:7.2f}')" \
      "$name" "${counts[0]:-0}" "${counts[1]:-1}"
  done
fi
