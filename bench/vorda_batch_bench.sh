#!/usr/bin/env bash
# Whole-program timing of the batch rendering: a 100,000-row table, a report
# with five templates in its detail band and a band procedure adding up a
# total, rendered with --export out.pdf (the PDF export writer) and with --pdf
# (whole pages). Wall clock, start-up included; prints rows per second.
# Usage: bench/vorda_batch_bench.sh [--perf] [ROWS]
#   --perf  also records each run with perf and prints the top of the report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
perf=0
if [ "${1:-}" = "--perf" ]; then perf=1; shift; fi
rows=${1:-100000}
vorda=$build/bin/vorda
maker=$build/report/vorda-make-samples
for tool in "$vorda" "$maker"; do
  [ -x "$tool" ] || { echo "vorda_batch_bench: build $(basename "$tool") first" >&2; exit 2; }
done
if [ $perf = 1 ] && ! command -v perf >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get install -y -qq --no-install-recommends linux-perf >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"

# The table big (N, NAME, CITY, COUNTRY, AMOUNT) as a STANDARD table file.
sqlite3 "$work/data/big.db" <<SQL
create table big (N INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(20), COUNTRY VARCHAR(20), AMOUNT MONEY);
with recursive c(n) as (select 1 union all select n + 1 from c where n < $rows)
insert into big select n, 'Customer ' || n, 'City ' || (n % 97), 'Country ' || (n % 13), (n % 1000) * 1.25 from c;
SQL
"$maker" --big "$work" "$work/data" >/dev/null
expected=$(sqlite3 "$work/data/big.db" "select printf('%.2f', total(AMOUNT)) from big")

now() { date +%s.%N; }
run() {  # run NAME ARGS...: one timed run, then its rows per second
  local name=$1; shift
  local start end
  start=$(now)
  "$vorda" "$work/big.rp" "$@" 2>"$work/$name.err" || { cat "$work/$name.err" >&2; exit 1; }
  end=$(now)
  local seconds
  seconds=$(echo "$end - $start" | bc)
  local pages
  pages=$(pdfinfo "$work/$name.pdf" | awk '/^Pages:/ {print $2}')
  printf '%-22s %6.2f s  %8.0f rows/s  %5d pages\n' "$name" "$seconds" "$(echo "$rows / $seconds" | bc -l)" "$pages"
  if [ $perf = 1 ]; then
    # The build keeps no frame pointers: call chains come from DWARF.
    perf record -F 200 --call-graph dwarf,16384 -o "$work/$name.perf" -- "$vorda" "$work/big.rp" "$@" \
      2>/dev/null >/dev/null
    perf report -i "$work/$name.perf" --children --percent-limit 5 --stdio -g none 2>/dev/null |
      grep -E '^ +[0-9.]+%' | grep -vE 'inlined|_M_invoke|__invoke|_start|libc_start|Main$| main$' | head -30
  fi
}
echo "rows: $rows; sum of AMOUNT by SQL: $expected"
run export-pdf --export "$work/export-pdf.pdf"
# The program's total must be the one SQL computes (NUM writes a decimal comma).
pdftotext "$work/export-pdf.pdf" - | grep -q "Total $(echo "$expected" | sed 's/\./,/' | sed -E ':a; s/^([0-9]+)([0-9]{3})(,|\s)/\1 \2\3/; ta')" ||
  echo "vorda_batch_bench: the report's total differs from SQL's $expected" >&2
run pages-pdf --pdf "$work/pages-pdf.pdf"
