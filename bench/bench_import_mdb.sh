#!/usr/bin/env bash
# Converting Access databases: filora-cli import-mdb against mdbtools' own route (mdb-schema and
# mdb-export piped into sqlite3) on the same files, each run RUNS times in turn.
# Usage: bench/bench_import_mdb.sh BUILD_DIR [RUNS] [FILE.mdb...]
# Without files, the public samples of ../shared/data/mdb are used.
set -euo pipefail
build=${1:?build folder}
runs=${2:-20}
shift $(( $# > 1 ? 2 : 1 ))
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  here=$(cd "$(dirname "$0")/.." && pwd)
  files=("$here"/../shared/data/mdb/*.mdb)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
printf '%-28s %8s %6s %12s %12s %7s\n' file KB rows "ours ms" "mdbtools ms" ratio
for f in "${files[@]}"; do
  name=$(basename "$f")
  ours=0; theirs=0; rows=0
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/ours.db" "$work/theirs.db"
    t0=$(now)
    rows=$("$build/bin/filora-cli" import-mdb "$f" "$work/ours.db" | awk -F'\t' '{s += $2} END {print s + 0}')
    t1=$(now)
    { mdb-schema "$f" sqlite; for t in $(mdb-tables -1 "$f"); do mdb-export -I sqlite -b hex "$f" "$t"; done; } |
      sqlite3 "$work/theirs.db"
    t2=$(now)
    ours=$(echo "$ours + ($t1 - $t0) * 1000" | bc -l)
    theirs=$(echo "$theirs + ($t2 - $t1) * 1000" | bc -l)
  done
  printf '%-28s %8d %6d %12.1f %12.1f %7.2f\n' "$name" $(( $(stat -c %s "$f") / 1024 )) "$rows" \
    "$(echo "$ours / $runs" | bc -l)" "$(echo "$theirs / $runs" | bc -l)" "$(echo "$ours / $theirs" | bc -l)"
done
