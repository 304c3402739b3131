#!/bin/sh
# Runs every fuzz target in BIN_DIR for a bounded time, sanitizers on, over the
# seeds in fuzz/seeds/<target> and the real spectra of ../shared/data/spectra
# that suit the target. Fails when a target finds a crash, a leak, a timeout or
# runs out of memory; the input that did it is kept in BIN_DIR/../fuzz-artifacts.
#
#   fuzz/smoke.sh BIN_DIR          FUZZ_SECONDS per target (default 10),
#                                  FUZZ_JOBS targets at a time (default 4)
set -eu
bin=$(cd "${1:?usage: fuzz/smoke.sh BIN_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
shared="$here/../../shared/data/spectra"
seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-4}
artifacts="$bin/../fuzz-artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

# Real files given to a target as extra seeds (comma-separated), or nothing.
real_seeds() {
  case $1 in
    ortec_chn|seiko_chn) pattern='*.[cC][hH][nN]' ;;
    s100|accuspec) pattern='*.[mM][cC][aA]' ;;
    cnf) pattern='*.[cC][nN][fF]' ;;
    ascii) pattern='*.[aA][sS][cC]' ;;
    silena|m2d) pattern='*.[dD][aA][tT]' ;;
    spe_text) pattern='*.[sS][pP][eE]' ;;
    n42) pattern='*.[nN]42' ;;
    csv) pattern='*.[cC][sS][vV]' ;;
    guess_type) pattern='*.*' ;;
    *) return 0 ;;
  esac
  [ -d "$shared" ] || return 0
  find "$shared" -type f -name "$pattern" ! -name '*.md' | sort | paste -sd, -
}

run_target() {
  name=$1
  corpus="$work/corpus-$name"
  mkdir -p "$corpus"
  if [ -d "$here/seeds/$name" ]; then cp "$here/seeds/$name"/* "$corpus"/; fi
  seeds=$(real_seeds "$name")
  set -- -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-"
  if [ -n "$seeds" ]; then set -- "$@" -seed_inputs="$seeds"; fi
  if "$bin/${name}_fuzz" "$@" "$corpus" >"$work/$name.log" 2>&1; then
    echo 0 >"$work/$name.status"
  else
    echo 1 >"$work/$name.status"
  fi
}

targets=$(cd "$bin" && ls ./*_fuzz 2>/dev/null | sed 's|^\./||; s|_fuzz$||')
if [ -z "$targets" ]; then
  echo "fuzz-smoke: no fuzz targets in $bin" >&2
  exit 1
fi

# At most $jobs targets at a time.
running=0
for t in $targets; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

failed=0
for t in $targets; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -n 1)
  if [ "$(cat "$work/$t.status")" = 0 ]; then
    printf 'fuzz-smoke: %-14s ok, %s runs in %s s\n' "$t" "${runs:-?}" "$seconds"
  else
    failed=1
    printf 'fuzz-smoke: %-14s FAILED after %s runs; log:\n' "$t" "${runs:-?}"
    tail -n 40 "$work/$t.log"
  fi
done
exit $failed
