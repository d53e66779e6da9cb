#!/usr/bin/env bash
# moxar against tar and gzip on many small files and on a mixed tree, one run:
# adding, extracting, and the time per file as the count grows.
# Usage: bench/moxar_scale_bench.sh [path/to/moxar] [work folder]
# Environment: SMALL_COUNTS (default "2000 16000"), CURVE_COUNTS (default
# "10000 30000 100000", empty to skip), MIXED_MB (default 200, 0 to skip).
# Needs pigz for the two-core reference; it is installed here when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
moxar=$(realpath "${1:-$root/build/archiver/moxar}")
work=${2:-$(mktemp -d)}
trap 'rm -rf "$work"' EXIT
small_counts=${SMALL_COUNTS:-2000 16000}
curve_counts=${CURVE_COUNTS-10000 30000 100000}
mixed_mb=${MIXED_MB:-200}

if ! command -v pigz > /dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y -qq pigz > /dev/null; else sudo apt-get install -y -qq pigz > /dev/null; fi
fi

# Seconds taken by a command (its output discarded).
timed() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" > /dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc
}
ratio() { echo "scale=2; $1 / $2" | bc; }

# count small files of 200 bytes to 4 KiB of varied text, 100 per folder.
make_small_tree() {
  python3 - "$1" "$2" <<'PY'
import os, random, sys
d, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(count)
words = ["order", "customer", "invoice", "total", "amount", "date", "report", "page", "band", "label"]
for i in range(count):
    sub = os.path.join(d, "dir%04d" % (i // 100))
    os.makedirs(sub, exist_ok=True)
    size = rnd.randrange(200, 4096)
    text = []
    n = 0
    while n < size:
        line = " ".join(rnd.choice(words) for _ in range(6)) + " %d\n" % rnd.randrange(10**6)
        text.append(line)
        n += len(line)
    with open(os.path.join(sub, "file%06d.txt" % i), "w") as f:
        f.write("".join(text)[:size])
PY
}

# About mb megabytes of system documentation, headers and programs.
make_mixed_tree() {
  python3 - "$1" "$2" <<'PY'
import os, shutil, sys
dest, limit = sys.argv[1], int(sys.argv[2]) << 20
total = 0
for top in ("/usr/share/doc", "/usr/include", "/usr/bin", "/usr/lib/x86_64-linux-gnu"):
    for d, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            src = os.path.join(d, name)
            if os.path.islink(src) or not os.path.isfile(src):
                continue
            size = os.path.getsize(src)
            if size > 20 << 20:
                continue
            target = os.path.join(dest, os.path.relpath(src, "/"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            try:
                shutil.copyfile(src, target)
            except OSError:
                continue
            total += size
            if total >= limit:
                sys.exit(0)
PY
}

# Adds and extracts one tree both ways; prints one line per operation.
compare() {
  local name=$1 tree=$2
  local arc=$work/$name.mox tgz=$work/$name.tgz
  rm -f "$arc" "$tgz"
  sync
  local t_tar t_pigz t_mox t_untar t_unmox
  t_tar=$(timed sh -c "cd '$tree' && tar cf - . | gzip -6 > '$tgz'")
  t_pigz=$(timed sh -c "cd '$tree' && tar cf - . | pigz -6 -p2 > '$tgz.pigz'")
  t_mox=$(timed sh -c "cd '$tree' && '$moxar' a '$arc' '$tree/*.*'")
  rm -rf "$work/untar" "$work/unmox"
  mkdir -p "$work/untar" "$work/unmox"
  t_untar=$(timed tar xzf "$tgz" -C "$work/untar")
  t_unmox=$(timed "$moxar" x "$arc" "$work/unmox")
  local files
  files=$(find "$tree" -type f | wc -l)
  echo "$name ($files files): add moxar ${t_mox}s, tar|gzip -6 ${t_tar}s (x$(ratio "$t_mox" "$t_tar")), tar|pigz -p2 ${t_pigz}s (x$(ratio "$t_mox" "$t_pigz"))"
  echo "$name ($files files): extract moxar ${t_unmox}s, tar xzf ${t_untar}s (x$(ratio "$t_unmox" "$t_untar"))"
  rm -rf "$work/untar" "$work/unmox" "$arc" "$tgz" "$tgz.pigz"
}

for n in $small_counts; do
  make_small_tree "$work/small$n" "$n"
  compare "small$n" "$work/small$n"
  rm -rf "$work/small$n"
done

if [ "$mixed_mb" -gt 0 ]; then
  make_mixed_tree "$work/mixed" "$mixed_mb"
  echo "mixed tree: $(du -sm "$work/mixed" | cut -f1) MB"
  compare mixed "$work/mixed"
  rm -rf "$work/mixed"
fi

# Time per file should stay flat as the count grows.
for n in $curve_counts; do
  make_small_tree "$work/curve" "$n"
  rm -f "$work/curve.mox"
  t_add=$(timed sh -c "cd '$work/curve' && '$moxar' a '$work/curve.mox' '$work/curve/*.*'")
  mkdir -p "$work/curveout"
  t_ext=$(timed "$moxar" x "$work/curve.mox" "$work/curveout")
  echo "curve $n files: add ${t_add}s ($(echo "scale=1; $t_add * 1000000 / $n" | bc) us/file), extract ${t_ext}s ($(echo "scale=1; $t_ext * 1000000 / $n" | bc) us/file)"
  rm -rf "$work/curve" "$work/curveout" "$work/curve.mox"
done
