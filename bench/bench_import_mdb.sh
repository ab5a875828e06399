#!/usr/bin/env bash
# Converting Access databases: filora-cli import-mdb against mdbtools' own route (mdb-schema and
# mdb-export piped into sqlite3, in one transaction), on the same files, each run RUNS times in
# turn. mdbtools' route writes no keys or indexes; the column "+indexes" is that route with the
# indexes of our result (without the primary key's) built at its end, the same work but for the
# primary key and the case-insensitive collation.
# Usage: bench/bench_import_mdb.sh BUILD_DIR [RUNS] [FILE.mdb...]
# Without files, the public samples of ../shared/data/mdb are used, and a database of 100 MB
# grown from one of them with BUILD_DIR/bin/make_big_mdb.
set -euo pipefail
build=${1:?build folder}
runs=${2:-20}
shift $(( $# > 1 ? 2 : 1 ))
files=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ${#files[@]} -eq 0 ]; then
  here=$(cd "$(dirname "$0")/.." && pwd)
  files=("$here"/../shared/data/mdb/*.mdb)
  "$build/bin/make_big_mdb" "$here/../shared/data/mdb/testUnicodeCompV2003.mdb" Table \
    "$work/big100MB.mdb" 100 ID >/dev/null
  files+=("$work/big100MB.mdb")
fi
now() { date +%s.%N; }
mdbtools() {  # FILE OUT [EXTRA SQL]
  { mdb-schema "$1" sqlite; echo "BEGIN;"
    for t in $(mdb-tables -1 "$1"); do mdb-export -I sqlite -b hex "$1" "$t"; done
    printf '%s\n' "${3:-}"; echo "COMMIT;"; } | sqlite3 "$2"
}
ms() { echo "$1 / $runs * 1000" | bc -l; }
perSecond() { echo "$1 / ($2 / $runs)" | bc -l; }
printf '%-28s %8s %7s %10s %10s %10s %11s %11s\n' file KB rows "ours ms" "mdbt ms" "+idx ms" \
  "ours row/s" "mdbt row/s"
for f in "${files[@]}"; do
  name=$(basename "$f")
  ours=0; theirs=0; indexed=0; rows=0
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/ours.db" "$work/theirs.db" "$work/indexed.db"
    t0=$(now)
    rows=$("$build/bin/filora-cli" import-mdb "$f" "$work/ours.db" | awk -F'\t' '{s += $2} END {print s + 0}')
    t1=$(now)
    mdbtools "$f" "$work/theirs.db"
    t2=$(now)
    indexes=$(sqlite3 "$work/ours.db" \
      "select replace(sql, ' COLLATE JET', '') || ';' from sqlite_master where type = 'index' and sql is not null")
    t3=$(now)
    mdbtools "$f" "$work/indexed.db" "$indexes"
    t4=$(now)
    ours=$(echo "$ours + $t1 - $t0" | bc -l)
    theirs=$(echo "$theirs + $t2 - $t1" | bc -l)
    indexed=$(echo "$indexed + $t4 - $t3" | bc -l)
  done
  printf '%-28s %8d %7d %10.1f %10.1f %10.1f %11.0f %11.0f\n' "$name" $(( $(stat -c %s "$f") / 1024 )) \
    "$rows" "$(ms "$ours")" "$(ms "$theirs")" "$(ms "$indexed")" "$(perSecond "$rows" "$ours")" \
    "$(perSecond "$rows" "$theirs")"
done
