#!/usr/bin/env bash
# moxar against tar and gzip on many small files and on a mixed tree, one run:
# adding, extracting, and the time per file as the count grows.
# Usage: bench/moxar_scale_bench.sh [path/to/moxar] [work folder]
# Environment: SMALL_COUNTS (default "2000 16000"), CURVE_COUNTS (default
# "10000 30000 100000", empty to skip), MIXED_MB (default 200, 0 to skip).
# Needs pigz for the two-core reference; it is installed here when missing. Each
# line ends with the load average, since other work on the machine skews wall time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
moxar=$(realpath "${1:-$root/build/bin/moxar}")
work=${2:-$(mktemp -d)}
trap 'rm -rf "$work"' EXIT
small_counts=${SMALL_COUNTS:-2000 16000}
curve_counts=${CURVE_COUNTS-10000 30000 100000}
mixed_mb=${MIXED_MB:-200}

if ! command -v pigz > /dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y -qq pigz > /dev/null; else sudo apt-get install -y -qq pigz > /dev/null; fi
fi

# Wall-clock and user+sys CPU seconds of a command (its output discarded), as
# "wall cpu". CPU seconds include the command's children and suffer less from a
# loaded machine than wall-clock time.
timed() {
  local f
  f=$(mktemp)
  /usr/bin/time -f '%e %U %S' -o "$f" "$@" > /dev/null 2>&1 || true
  # The last line: time puts a line about a non-zero exit status before it.
  tail -n 1 "$f" | awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }'
  rm -f "$f"
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
ratio() { if [ "$(echo "$2 > 0" | bc)" = 1 ]; then echo "scale=2; $1 / $2" | bc; else echo "-"; fi; }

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

# Adds and extracts one tree both ways; prints one line per operation. moxar adds
# once on one thread (MOXAR_THREADS=1) and once on the default two.
compare() {
  local name=$1 tree=$2
  local arc=$work/$name.mox tgz=$work/$name.tgz
  rm -f "$arc" "$tgz"
  sync
  local tar pigz mox1 mox2 untar unmox
  tar=$(timed sh -c "cd '$tree' && tar cf - . | gzip -6 > '$tgz'")
  pigz=$(timed sh -c "cd '$tree' && tar cf - . | pigz -6 -p2 > '$tgz.pigz'")
  mox1=$(timed sh -c "cd '$tree' && MOXAR_THREADS=1 '$moxar' a '$arc.1' '$tree/*.*'")
  mox2=$(timed sh -c "cd '$tree' && '$moxar' a '$arc' '$tree/*.*'")
  rm -rf "$work/untar" "$work/unmox"
  mkdir -p "$work/untar" "$work/unmox"
  untar=$(timed tar xzf "$tgz" -C "$work/untar")
  unmox=$(timed "$moxar" x "$arc" "$work/unmox")
  local files
  files=$(find "$tree" -type f | wc -l)
  echo "$name ($files files): add tar|gzip -6 $(wall "$tar")s (cpu $(cpu "$tar")s), tar|pigz -p2 $(wall "$pigz")s (cpu $(cpu "$pigz")s)"
  echo "$name ($files files): add moxar 1 thread $(wall "$mox1")s (cpu $(cpu "$mox1")s): x$(ratio "$(wall "$mox1")" "$(wall "$tar")") wall, x$(ratio "$(cpu "$mox1")" "$(cpu "$tar")") cpu of tar|gzip"
  echo "$name ($files files): add moxar 2 threads $(wall "$mox2")s (cpu $(cpu "$mox2")s): x$(ratio "$(wall "$mox2")" "$(wall "$tar")") wall of tar|gzip, x$(ratio "$(wall "$mox2")" "$(wall "$pigz")") of tar|pigz"
  echo "$name ($files files): extract moxar $(wall "$unmox")s (cpu $(cpu "$unmox")s), tar xzf $(wall "$untar")s (cpu $(cpu "$untar")s): x$(ratio "$(wall "$unmox")" "$(wall "$untar")") wall, x$(ratio "$(cpu "$unmox")" "$(cpu "$untar")") cpu"
  echo "$name: archive $(stat -c %s "$arc") bytes (one thread: same listing: $(cmp -s <("$moxar" l "$arc") <("$moxar" l "$arc.1") && echo yes || echo no), $(stat -c %s "$arc.1") bytes), tgz $(stat -c %s "$tgz") bytes; load $(cut -d' ' -f1-3 /proc/loadavg)"
  rm -rf "$work/untar" "$work/unmox" "$arc" "$arc.1" "$tgz" "$tgz.pigz"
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
  add=$(timed sh -c "cd '$work/curve' && '$moxar' a '$work/curve.mox' '$work/curve/*.*'")
  mkdir -p "$work/curveout"
  ext=$(timed "$moxar" x "$work/curve.mox" "$work/curveout")
  echo "curve $n files: add $(wall "$add")s, cpu $(cpu "$add")s ($(echo "scale=1; $(cpu "$add") * 1000000 / $n" | bc) us cpu/file), extract $(wall "$ext")s, cpu $(cpu "$ext")s ($(echo "scale=1; $(cpu "$ext") * 1000000 / $n" | bc) us cpu/file); load $(cut -d' ' -f1-3 /proc/loadavg)"
  rm -rf "$work/curve" "$work/curveout" "$work/curve.mox"
done
