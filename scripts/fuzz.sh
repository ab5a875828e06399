#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, ASan, UBSan) into build-fuzz/ and runs
# each in turn for SECONDS (600 unless given), starting from its seeds in fuzz/seeds/<target>/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET ...]   (all targets unless named)
# What a run finds new goes to build-fuzz/corpus/<target>/, its log to build-fuzz/logs/, and
# an input that crashed or hung a target to build-fuzz/crashers/<target>/: the folders stay
# between runs and none of them is part of the tree. Prints, per target, the inputs run, the
# inputs per second and whether it found something; exits 1 when any target did.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-600}
shift || true
ALL=(fuzz_jet_sql fuzz_filter fuzz_form_reader fuzz_eval fuzz_formats fuzz_zip)
if [ $# -gt 0 ]; then TARGETS=("$@"); else TARGETS=("${ALL[@]}"); fi

# Longest input handed to a target: more than its parser ever meets, little enough that a
# slow but correct parse is not taken for a hang.
declare -A MAX_LEN=(
  [fuzz_jet_sql]=4096 [fuzz_filter]=4096 [fuzz_form_reader]=65536
  [fuzz_eval]=1024 [fuzz_formats]=1024 [fuzz_zip]=65536
)

bash scripts/install-deps.sh clang libclang-rt-14-dev llvm

B=build-fuzz
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DFILORA_BUILD_FUZZ=ON -DFILORA_BUILD_TESTS=OFF -DFILORA_BUILD_BENCH=OFF -DFILORA_WERROR=OFF \
  >/dev/null
nice -n 10 ninja -C "$B" -j1 "${TARGETS[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:symbolize=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

found=0
summary=()
for t in "${TARGETS[@]}"; do
  corpus="$B/corpus/$t" crashers="$B/crashers/$t" log="$B/logs/$t.log"
  mkdir -p "$corpus" "$crashers" "$B/logs"
  before=$(find "$crashers" -type f | wc -l)
  echo "fuzz: $t for ${SECONDS_EACH}s (log $log)"
  start=$(date +%s)
  rc=0
  nice -n 10 "$B/bin/$t" "$corpus" "fuzz/seeds/$t" -max_total_time="$SECONDS_EACH" \
    -max_len="${MAX_LEN[$t]:-4096}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashers/" >"$log" 2>&1 || rc=$?
  took=$(($(date +%s) - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  after=$(find "$crashers" -type f | wc -l)
  if [ "$rc" -ne 0 ] || [ "$after" -gt "$before" ]; then
    found=1
    result="FOUND (exit $rc; $((after - before)) new in $crashers)"
  else
    result="nothing found"
  fi
  summary+=("$(printf '%-18s %6ss %12s execs %8s execs/s  %s' "$t" "$took" "${execs:-?}" \
    "${rate:-?}" "$result")")
done

echo
printf '%s\n' "${summary[@]}"
exit "$found"
