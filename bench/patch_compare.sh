#!/usr/bin/env bash
# Times tavlorn-patch beside xxd -r, each writing from its own dump format,
# in one run: rebuilding a 64 MiB file from its full dump, and patching 1,000
# scattered lines into a 1 GiB file. tavlorn-patch flushes the file to the
# disk before it ends and xxd does not, so xxd is also timed followed by
# sync(1) on the file it wrote. Prints medians and peak memory. A benchmark,
# not a test.
#
#   bench/patch_compare.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
tool=$(realpath "$build/tavlorn")
patcher=$(realpath "$build/tavlorn-patch")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
command -v xxd >/dev/null 2>&1 || { echo "xxd is not installed"; exit 1; }

python3 -c "import random,sys; random.seed(20261222); sys.stdout.buffer.write(random.randbytes(64 << 20))" > in64.bin
"$tool" -nl in64.bin > t64.txt
xxd in64.bin > x64.txt

# 1,000 lines of 16 bytes at scattered offsets of a 1 GiB file, in both
# formats.
truncate -s 1G big.bin
python3 - <<'PY'
import random
random.seed(7)
offsets = sorted(random.sample(range(0, (1 << 30) // 16), 1000))
data = random.Random(8)
with open("t1000.txt", "w", encoding="latin-1", newline="") as t, \
     open("x1000.txt", "w", encoding="latin-1", newline="") as x:
    for o in offsets:
        b = bytes(data.randrange(256) for _ in range(16))
        pairs = " ".join("%02X" % v for v in b)
        chars = "".join(chr(v) if 0x20 <= v < 0x7F else "." for v in b)
        shown = "".join(chr(v) if v >= 0x20 else "." for v in b)
        t.write("%08Xh: %s %s\n" % (o * 16, pairs, shown))
        groups = " ".join("%02x%02x" % (b[i], b[i + 1]) for i in range(0, 16, 2))
        x.write("%08x: %s  %s\n" % (o * 16, groups, chars))
PY

seconds() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

: > times.txt
for round in $(seq "$rounds"); do
  rm -f new64.bin xnew64.bin
  echo "rebuild tavlorn-patch $(seconds "$patcher new64.bin t64.txt")" >> times.txt
  echo "rebuild xxd $(seconds "xxd -r x64.txt xnew64.bin")" >> times.txt
  rm -f xnew64.bin
  echo "rebuild xxd+sync $(seconds "xxd -r x64.txt xnew64.bin && sync xnew64.bin")" >> times.txt
  echo "scattered tavlorn-patch $(seconds "$patcher big.bin t1000.txt")" >> times.txt
  echo "scattered xxd $(seconds "xxd -r x1000.txt big.bin")" >> times.txt
  echo "scattered xxd+sync $(seconds "xxd -r x1000.txt big.bin && sync big.bin")" >> times.txt
done
cmp in64.bin new64.bin && cmp in64.bin xnew64.bin
# Both wrote the same 1,000 lines: the file holds them after xxd's turn.
"$patcher" --check big.bin t1000.txt

echo "Medians of $rounds rounds (seconds; lower is faster)."
echo
awk '
  { key = $1 " " $2; n[key]++; v[key, n[key]] = $3 }
  END {
    printf "| task | tool | median s |\n|---|---|---|\n"
    split("rebuild scattered", tasks, " ")
    split("tavlorn-patch xxd xxd+sync", tools, " ")
    for (t = 1; t <= 2; t++) for (u = 1; u <= 3; u++) {
      key = tasks[t] " " tools[u]; k = n[key]
      for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++)
        if (v[key, j] < v[key, i]) { x = v[key, i]; v[key, i] = v[key, j]; v[key, j] = x }
      printf "| %s | %s | %.3f |\n", (t == 1 ? "64 MiB from its full dump" : "1,000 lines into 1 GiB"),
        tools[u], k % 2 ? v[key, (k + 1) / 2] : (v[key, k / 2] + v[key, k / 2 + 1]) / 2
    }
  }' times.txt

# A rebuild keeps holes: 3 bytes inserted near the start of a 2 GiB sparse
# file with 8 KiB of data, by a diff of one hunk.
sparse_round() {
  rm -f sparse.bin
  truncate -s 2G sparse.bin
  python3 - <<'PY'
import os
fd = os.open("sparse.bin", os.O_WRONLY)
os.pwrite(fd, b"HEADER" * 500, 0)
os.pwrite(fd, b"TAIL" * 1000, 1 << 30)
line = (b"HEADER" * 500)[0x60:0x70]
new = (line[:4] + b"XYZ" + line[4:])[:16]
hexed = lambda b: " ".join("%02X" % v for v in b)
with open("sparse.txt", "w") as d:
    d.write("-size %d\n+size %d\n" % (2 << 30, (2 << 30) + 3))
    d.write("@@ -00000064h,0 +00000064h,3 @@\n")
    d.write("-00000060h: %s %s\n" % (hexed(line), line.decode()))
    d.write("+00000060h: %s %s\n" % (hexed(new), new.decode()))
PY
}
: > sparse_times.txt
for round in $(seq "$rounds"); do
  sparse_round
  echo "$(seconds "$patcher sparse.bin sparse.txt")" >> sparse_times.txt
done
echo
echo "3 bytes into a 2 GiB sparse file: median $(sort -n sparse_times.txt | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }') s," \
     "allocated after: $(du -k sparse.bin | cut -f1) KiB (8 KiB of data before)"
rm -f sparse.bin

if [ -x /usr/bin/time ]; then
  rm -f new64.bin
  echo
  echo "Peak memory (KiB): tavlorn-patch rebuilding 64 MiB $(/usr/bin/time -f %M "$patcher" new64.bin t64.txt 2>&1 | tail -1)," \
       "from standard input $(/usr/bin/time -f %M sh -c "rm -f new64.bin; \"$patcher\" new64.bin < t64.txt" 2>&1 | tail -1)," \
       "xxd -r $(/usr/bin/time -f %M xxd -r x64.txt xnew64.bin 2>&1 | tail -1)"
  # Lines that do not meet: a 16 MiB pair that differs in every other line,
  # so the diff writes 524,288 separate ranges.
  head -c $((16 << 20)) in64.bin > old16.bin
  python3 -c "
b = bytearray(open('old16.bin', 'rb').read())
for o in range(0, len(b), 32): b[o] ^= 0xFF
open('new16.bin', 'wb').write(b)"
  "$(dirname "$patcher")/tavlorn-diff" old16.bin new16.bin > d16.txt || true
  echo "Peak memory (KiB): tavlorn-patch applying a diff of 524,288 separate lines" \
       "$(/usr/bin/time -f %M "$patcher" old16.bin d16.txt 2>&1 | tail -1)"
  cmp old16.bin new16.bin

  # Lines out of order: the check of bytes written twice keeps sorted runs
  # in a scratch file. A dump with every line twice (refused, each doubled
  # line reported or counted), 2 M separate lines in reverse, the reversed
  # diff, and the 16 MiB dump shuffled.
  head -c $((1 << 20)) in64.bin > in1.bin
  head -c $((1 << 19)) in64.bin > half.bin
  "$tool" -nl in1.bin > d1.txt
  "$tool" -nl half.bin > dh.txt
  cat dh.txt dh.txt > twice32k.txt
  cat d1.txt d1.txt > twice64k.txt
  head -c $((64 << 20)) /dev/zero > zero64.bin
  python3 - <<'PY'
import random
with open("d16.txt", encoding="latin-1", newline="") as f:
    lines = f.readlines()
head, body = lines[:3], lines[3:]
pairs = [body[i:i + 2] for i in range(0, len(body), 2)]
with open("d16rev.txt", "w", encoding="latin-1", newline="") as f:
    f.writelines(head)
    for p in reversed(pairs):
        f.writelines(p)
with open("t64.txt", encoding="latin-1", newline="") as f:
    full = f.readlines()
# Every other line of the 64 MiB dump, 2 M lines apart, in reverse.
with open("rev2m.txt", "w", encoding="latin-1", newline="") as f:
    f.writelines(reversed(full[::2]))
sixteen = full[: len(full) // 4]
random.Random(3).shuffle(sixteen)
with open("shuffled16.txt", "w", encoding="latin-1", newline="") as f:
    f.writelines(sixteen)
PY
  echo
  echo "| out of order | seconds | peak KiB | exit |"
  echo "|---|---|---|---|"
  run() {
    local label=$1; shift
    /usr/bin/time -f "%e %M" -o tm.txt "$@" >/dev/null 2>&1 && code=0 || code=$?
    read -r secs kib < <(tail -1 tm.txt)
    echo "| $label | $secs | $kib | $code |"
  }
  run "every line twice, 32,768 lines" "$patcher" in1.bin twice32k.txt
  run "every line twice, 65,536 lines" "$patcher" in1.bin twice64k.txt
  run "2,097,152 separate lines in reverse" "$patcher" zero64.bin rev2m.txt
  run "the 524,288-line diff in reverse, undone" "$patcher" -R new16.bin d16rev.txt
  run "a 16 MiB dump shuffled" "$patcher" --grow zero64.bin shuffled16.txt
fi
