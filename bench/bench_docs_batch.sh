#!/usr/bin/env bash
# "docs --batch" of 500 scans (217 MB) into a new case against cp of the same files, the case,
# the working folder and cp's target on one file system. Usage:
#   bench/bench_docs_batch.sh [BUILD_DIR] [FILES] [KILOBYTES_EACH]
set -euo pipefail
build=${1:-build}
files=${2:-500}
kb=${3:-434}
cli=$(realpath "$build/bin/filora-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The working copies of the command go below TMPDIR: the same file system as the case.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/scans" "$work/home"
cp "$build/bin/Filora.MDB" "$work/home/"
for i in $(seq 1 "$files"); do
  head -c "${kb}K" /dev/urandom > "$work/scans/身份证明（正本-$i）_扫描.jpg"
done
scans=("$work"/scans/*.jpg)

. "$(dirname "$0")/lib_timing.sh"
# Alternating runs, each into a fresh case and a fresh folder; the median of each.
ours=() theirs=()
for run in $(seq 1 9); do
  report=$("$cli" new --home "$work/home" --biz 101 --name "case$run")
  ours+=("$(seconds "$cli" docs "$report" --home "$work/home" --batch "${scans[@]}")")
  mkdir -p "$work/cp$run"
  theirs+=("$(seconds cp "${scans[@]}" "$work/cp$run/")")
  stored=$(find "${report%.mdb}" -name 'R1_*' | wc -l)
  [ "$stored" -eq "$files" ] || { echo "only $stored of $files pages stored" >&2; exit 1; }
  rm -rf "$work/cp$run" "${report%.mdb}" "$report"
done
o=$(median "${ours[@]}")
t=$(median "${theirs[@]}")
mb=$(du -sm "$work/scans" | cut -f1)
printf 'batch of %d files (%d MB, median of 9): docs --batch %.2f s, cp %.2f s, ratio %.2f\n' \
  "$files" "$mb" "$o" "$t" "$(python3 -c "import sys; print(float(sys.argv[1]) / float(sys.argv[2]))" "$o" "$t")"
