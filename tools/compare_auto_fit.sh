#!/usr/bin/env bash
# Speed ratio of two builds of the Auto-fit benchmark, measured in one run.
#
#   tools/compare_auto_fit.sh BASE_BENCH NEW_BENCH [ROUNDS] [REPETITIONS]
#
# BASE_BENCH and NEW_BENCH are two auto_fit_bench binaries (e.g. one built from an
# older commit in a scratch worktree, one from this tree). For each benchmark the
# two run in turn, base, new, base, new, ... ROUNDS times (default 5), each time
# with REPETITIONS repetitions (default 3), on one processor (PIN_CPU, default 1;
# PIN_CPU=none for no pinning), so that a change of the machine's load falls on
# both alike. Prints for each benchmark the median CPU time of each binary over
# all its repetitions, the ratio of the medians and the median of the ratios of
# the pairs run one after the other. With COUNT_INSTRUCTIONS=1 it also prints the
# instructions of the fit itself (fit_region_command, one iteration), counted by
# valgrind's callgrind: deterministic where times are not on a shared machine.
# Extra arguments for both binaries can be given in BENCH_ARGS (e.g.
# BENCH_ARGS=--benchmark_filter=eu152).
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 BASE_BENCH NEW_BENCH [ROUNDS] [REPETITIONS]" >&2
  exit 2
fi
for b in "$1" "$2"; do
  if [[ ! -x $b ]]; then
    echo "$0: not an executable: $b" >&2
    exit 2
  fi
done

python3 - "$@" <<'PY'
import json, os, shutil, statistics, subprocess, sys

base, new = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 3
extra = os.environ.get("BENCH_ARGS", "").split()
run_extra = [a for a in extra if not a.startswith("--benchmark_filter")]  # one benchmark at a time
cpu = os.environ.get("PIN_CPU", "1")
pin = ["taskset", "-c", cpu] if cpu != "none" and shutil.which("taskset") else []

def names(binary):
    out = subprocess.run([binary, "--benchmark_list_tests"] + extra, capture_output=True, text=True, check=True)
    return out.stdout.split()

def cpu_ms(binary, name):
    out = subprocess.run(pin + [binary, f"--benchmark_filter=^{name}$", f"--benchmark_repetitions={reps}",
                                "--benchmark_format=json"] + run_extra, capture_output=True, text=True, check=True)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return [b["cpu_time"] * scale[b.get("time_unit", "ns")] for b in json.loads(out.stdout)["benchmarks"]
            if b.get("run_type") == "iteration" and "error_occurred" not in b]

print(f"{'benchmark':36} {'base ms':>9} {'new ms':>9} {'ratio':>6} {'paired':>7}")
for name in names(new):
    if name not in names(base):
        continue
    tb, tn, pairs = [], [], []
    for _ in range(rounds):
        b, n = cpu_ms(base, name), cpu_ms(new, name)
        tb += b
        tn += n
        pairs.append(statistics.median(b) / statistics.median(n))
    mb, mn = statistics.median(tb), statistics.median(tn)
    print(f"{name:36} {mb:9.3f} {mn:9.3f} {mb / mn:6.2f} {statistics.median(pairs):7.2f}")

if os.environ.get("COUNT_INSTRUCTIONS") == "1" and shutil.which("valgrind"):
    print(f"{'instructions':36} {'base':>13} {'new':>13} {'ratio':>6}")
    for name in names(new):
        counts = []
        for binary in (base, new):
            r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                "--toggle-collect=fit::fit_region_command*", binary, f"--benchmark_filter=^{name}$",
                                "--benchmark_min_time=0"], capture_output=True, text=True)
            counts.append(next((int(l.split()[3]) for l in r.stderr.splitlines() if "Collected" in l), 0))
        if counts[1]:
            print(f"{name:36} {counts[0]:13d} {counts[1]:13d} {counts[0] / counts[1]:6.2f}")
PY
