#!/usr/bin/env bash
# Times tavlorn-diff beside cmp in one run: two identical 1 GiB files from
# the page cache (where only comparing costs), and two 64 MiB files that
# differ everywhere (where the output costs; beside tavlorn dumping both).
# Prints medians and peak memory. A benchmark, not a test.
#
#   bench/diff_compare.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
tool=$(realpath "$build/tavlorn")
differ=$(realpath "$build/tavlorn-diff")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 -c "import random,sys; random.seed(1); [sys.stdout.buffer.write(random.randbytes(1 << 24)) for _ in range(64)]" > same1.bin
cp same1.bin same2.bin
python3 -c "import random,sys; random.seed(2); sys.stdout.buffer.write(random.randbytes(64 << 20))" > all1.bin
python3 -c "import random,sys; random.seed(3); sys.stdout.buffer.write(random.randbytes(64 << 20))" > all2.bin
cat same1.bin same2.bin all1.bin all2.bin > /dev/null  # into the page cache

seconds() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

: > times.txt
for round in $(seq "$rounds"); do
  echo "identical tavlorn-diff $(seconds "$differ same1.bin same2.bin")" >> times.txt
  echo "identical cmp $(seconds "cmp same1.bin same2.bin")" >> times.txt
  # Through a pipe: cmp notices /dev/null and stops at the first difference.
  echo "everywhere tavlorn-diff $(seconds "$differ all1.bin all2.bin | cat >/dev/null")" >> times.txt
  echo "everywhere cmp $(seconds "cmp -l all1.bin all2.bin | cat >/dev/null")" >> times.txt
  echo "everywhere tavlorn-both $(seconds "{ $tool -nl all1.bin; $tool -nl all2.bin; } | cat >/dev/null")" >> times.txt
done

echo "Medians of $rounds rounds (seconds; lower is faster)."
echo
awk '
  { key = $1 " " $2; n[key]++; v[key, n[key]] = $3 }
  function median(key,   k, a, b, x) {
    k = n[key]
    for (a = 1; a <= k; a++) for (b = a + 1; b <= k; b++)
      if (v[key, b] < v[key, a]) { x = v[key, a]; v[key, a] = v[key, b]; v[key, b] = x }
    return k % 2 ? v[key, (k + 1) / 2] : (v[key, k / 2] + v[key, k / 2 + 1]) / 2
  }
  END {
    printf "| files | tool | median s |\n|---|---|---|\n"
    printf "| 1 GiB, identical | tavlorn-diff | %.3f |\n", median("identical tavlorn-diff")
    printf "| 1 GiB, identical | cmp | %.3f |\n", median("identical cmp")
    printf "| 64 MiB, differing everywhere | tavlorn-diff | %.3f |\n", median("everywhere tavlorn-diff")
    printf "| 64 MiB, differing everywhere | cmp -l | %.3f |\n", median("everywhere cmp")
    printf "| 64 MiB, differing everywhere | tavlorn dumping both | %.3f |\n", median("everywhere tavlorn-both")
  }' times.txt

if [ -x /usr/bin/time ]; then
  echo
  echo "Peak memory (KiB): tavlorn-diff on the 1 GiB pair $(/usr/bin/time -f %M "$differ" same1.bin same2.bin 2>&1 | tail -1)," \
       "on the 64 MiB pair $( { /usr/bin/time -f %M "$differ" all1.bin all2.bin >/dev/null; } 2>&1 | tail -1)," \
       "cmp $(/usr/bin/time -f %M cmp same1.bin same2.bin 2>&1 | tail -1)"
fi
