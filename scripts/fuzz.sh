#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer, in build-fuzz) and runs each one for
# SECONDS (default 60) on its seed corpus in tests/fuzz/corpus/<target>, JOBS targets
# at a time (default 7). What the fuzzer learns goes to build-fuzz/corpus, never into
# the seeds; a crash or a hang is kept in build-fuzz/crashes/<target>/ and fails the run.
# Every crash class found so far has its input among the seeds, named crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-9}

scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARM_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# The data formats' targets live in tests/fuzz, the framework's readers' in fuzz/.
targets=(scene sprites animations audio_manifest texts remote_config replay store_image feed)
run_one() {
  local t=$1 seconds=$2 dir=tests/fuzz
  [ -d "tests/fuzz/corpus/$t" ] || dir=fuzz
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  # A file the game takes in 10 s or more is a near-hang, reported like a crash.
  ASAN_OPTIONS=detect_leaks=0 "build-fuzz/$dir/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$t/" \
    "build-fuzz/corpus/$t" "$dir/corpus/$t" >"build-fuzz/fuzz_$t.log" 2>&1
}
export -f run_one
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c "run_one {} $seconds" || status=1

total=0
for t in "${targets[@]}"; do
  log="build-fuzz/fuzz_$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(find "build-fuzz/crashes/$t" -type f | wc -l)
  printf 'fuzz %-15s %10s runs %8s runs/s  %s new crash or hang files\n' "$t" "${runs:-?}" "${rate:-?}" "$found"
  total=$((total + ${runs:-0}))
  [ "$found" -eq 0 ] || status=1
done
echo "fuzz: $total runs in all"
[ $status -eq 0 ] || { echo "fuzz: a target crashed or hung; see build-fuzz/fuzz_*.log and build-fuzz/crashes/" >&2; exit 1; }
