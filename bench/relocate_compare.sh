#!/usr/bin/env bash
# Times tavlorn-patch --relocate: a diff of 1,000 edits made on a 1 GiB
# file, OLD, applied to OLD2, which is OLD with 300 other stretches put in
# or taken out between the edits (some over 1 MiB), so that every hunk moved,
# by many amounts. Beside it, in the same run, one pass over OLD2 by
# tavlorn-find, ripgrep and grep looking for bytes that are not there (the
# least a search of the whole file costs), and the same diff applied to OLD
# itself with and without --relocate (nothing moves). Each is timed on one
# processor, on two, and on all. Prints medians and peak memory. A
# benchmark, not a test.
#
#   bench/relocate_compare.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

build=${1:-build}
rounds=${2:-5}
finder=$(realpath "$build/tavlorn-find")
patcher=$(realpath "$build/tavlorn-patch")
differ=$(realpath "$build/tavlorn-diff")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# OLD in segments: an edit at the start of each of the 1,000 after the
# first, and OLD2's changes inside segments, far from their ends.
python3 - <<'PY'
import random
r = random.Random(20261226)
size = 1 << 30
old = b"".join(r.randbytes(1 << 24) for _ in range(size >> 24))
cuts = sorted(r.sample(range(4096, size - 4096), 1000))
starts = [0] + cuts
segs = [old[a:b] for a, b in zip(starts, cuts + [size])]
changes = {}
for i in r.sample(range(1001), 300):
    n = len(segs[i])
    if n < 4096:
        continue
    at = r.randrange(1024, n - 1024)
    big = r.random() < 0.05
    count = r.randrange(1 << 20, 2 << 20) if big else r.randrange(1, 65536)
    if r.random() < 0.5:
        changes[i] = (at, 0, r.randbytes(count))
    else:
        changes[i] = (at, min(count, n - at - 1024), b"")

def edited(seg, k):
    if k == 0:
        return seg
    kind = k % 3
    if kind == 0:
        return r2.randbytes(8) + seg[8:]
    if kind == 1:
        return r2.randbytes(5) + seg
    return seg[6:]

def changed(seg, i):
    if i not in changes:
        return seg
    at, cut, put = changes[i]
    return seg[:at] + put + seg[at + cut:]

with open("old.bin", "wb") as f:
    f.write(old)
r2 = random.Random(1)
with open("new.bin", "wb") as f:
    for k, s in enumerate(segs):
        f.write(edited(s, k))
with open("old2.bin", "wb") as f:
    for i, s in enumerate(segs):
        f.write(changed(s, i))
# The edits fall at the segments' starts and OLD2's changes after them, so
# the same edits applied to OLD2 are the edits applied to changed segments.
r2 = random.Random(1)
with open("want.bin", "wb") as f:
    for k, s in enumerate(segs):
        f.write(edited(changed(s, k), k))
PY
"$differ" old.bin new.bin > d.diff || true
hunks=$(grep -c '^@@' d.diff)
cp old2.bin t.bin
"$patcher" --relocate t.bin d.diff 2> moved.txt
cmp t.bin want.bin
echo "$hunks hunks; $(wc -l < moved.txt) said as moved; the result is as expected"

seconds() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

all=$(nproc)
: > times.txt
cat old.bin old2.bin > /dev/null
for round in $(seq "$rounds"); do
  for cpus in 1 2 "$all"; do
    pin="taskset -c 0-$((cpus - 1))"
    echo "$cpus tavlorn-find $(seconds "$pin $finder -c -t NOWHERE-TAVLORN old2.bin")" >> times.txt
    command -v rg >/dev/null && echo "$cpus ripgrep $(seconds "$pin rg -c -F -a NOWHERE-TAVLORN old2.bin")" >> times.txt
    echo "$cpus grep $(seconds "$pin grep -c -F -a NOWHERE-TAVLORN old2.bin")" >> times.txt
    echo "$cpus relocate-dry-run $(seconds "$pin $patcher --relocate --dry-run old2.bin d.diff")" >> times.txt
    echo "$cpus in-place-dry-run $(seconds "$pin $patcher --dry-run old.bin d.diff")" >> times.txt
    echo "$cpus in-place-relocate $(seconds "$pin $patcher --relocate --dry-run old.bin d.diff")" >> times.txt
  done
done

echo "Medians of $rounds rounds (seconds; lower is faster), by processors."
echo
awk -v all="$all" '
  { key = $1 " " $2; n[key]++; v[key, n[key]] = $3; seen[$2] = 1 }
  END {
    printf "| task | 1 | 2 | %s |\n|---|---|---|---|\n", all
    split("tavlorn-find ripgrep grep relocate-dry-run in-place-dry-run in-place-relocate", tasks, " ")
    split("1 2 " all, cpus, " ")
    for (t = 1; t <= 6; t++) {
      if (!(tasks[t] in seen)) continue
      printf "| %s |", tasks[t]
      for (c = 1; c <= 3; c++) {
        key = cpus[c] " " tasks[t]; k = n[key]
        for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++)
          if (v[key, j] < v[key, i]) { x = v[key, i]; v[key, i] = v[key, j]; v[key, j] = x }
        m[t, c] = k % 2 ? v[key, (k + 1) / 2] : (v[key, k / 2] + v[key, k / 2 + 1]) / 2
        printf " %.3f |", m[t, c]
      }
      printf "\n"
    }
    printf "| relocate / tavlorn-find |"
    for (c = 1; c <= 3; c++) printf " %.2f |", m[4, c] / m[1, c]
    printf "\n"
  }' times.txt

if [ -x /usr/bin/time ]; then
  cp old2.bin t.bin
  echo
  echo "Peak memory (KiB): --relocate applying $hunks hunks into 1 GiB" \
       "$(/usr/bin/time -f %M "$patcher" --relocate t.bin d.diff 2>&1 | tail -1)," \
       "tavlorn-find $(/usr/bin/time -f %M "$finder" -c -t NOWHERE-TAVLORN old2.bin 2>&1 | tail -1)"
  cmp t.bin want.bin
fi
