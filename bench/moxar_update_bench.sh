#!/usr/bin/env bash
# Updating one small member of a 1 GiB archive against a plain copy of the archive
# (cp + sync), both timed in the same run with the archive in the page cache.
# Usage: bench/moxar_update_bench.sh [path/to/moxar] [work folder] [rounds] [other moxar]
# An other moxar (an older build, say) updates the same archive in every round too.
# Needs about 3.5 GB of free disk space in the work folder; removes it afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
moxar=${1:-$root/build/bin/moxar}
work=${2:-$(mktemp -d)}
rounds=${3:-3}
other=${4:-}
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

# Two incompressible halves around a small text member: the update rewrites the
# middle of the archive and copies 1 GiB unchanged.
head -c $((512 << 20)) /dev/urandom > "$work/src/a_big.bin"
echo "small" > "$work/src/m_small.txt"
head -c $((512 << 20)) /dev/urandom > "$work/src/z_big.bin"
"$moxar" a -f "$work/arc.mox" "$work/src/*.*" > /dev/null
echo "archive bytes: $(stat -c %s "$work/arc.mox")"
"$moxar" l -i "$work/arc.mox"

for round in $(seq "$rounds"); do
  echo "changed $round" > "$work/src/m_small.txt"
  sync
  t0=$(now)
  "$moxar" u "$work/arc.mox" "*m_small.txt" > /dev/null
  t1=$(now)
  sync
  t2=$(now)
  cp "$work/arc.mox" "$work/copy.mox"
  sync
  t3=$(now)
  rm -f "$work/copy.mox"
  line="round $round: update $(elapsed "$t0" "$t1")s  cp+sync $(elapsed "$t2" "$t3")s"
  if [ -n "$other" ]; then
    echo "other $round" > "$work/src/m_small.txt"
    sync
    t4=$(now)
    "$other" u "$work/arc.mox" "*m_small.txt" > /dev/null
    t5=$(now)
    line="$line  other update $(elapsed "$t4" "$t5")s"
  fi
  echo "$line"
done

mkdir -p "$work/out"
"$moxar" e "$work/arc.mox" "$work/out" > /dev/null
for f in "$work"/src/*; do cmp "$f" "$work/out/$(basename "$f")"; done
echo "members extracted identically after the updates"
