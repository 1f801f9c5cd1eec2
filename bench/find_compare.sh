#!/usr/bin/env bash
# Times tavlorn-find beside ripgrep, GNU grep and ugrep in one run, on a
# 1 GiB file of real binary content (the system's shared libraries
# concatenated) in the page cache: a literal, a masked pattern (as a regex
# for the others), a pattern with no hit, and one with a hit every few KiB.
# Every tool counts (-c); the others count lines with a hit, tavlorn-find
# counts hits. Prints medians and peak memory. A benchmark, not a test; the
# peers are installed for it alone (apt-get install ripgrep grep ugrep).
#
#   bench/find_compare.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

build=${1:-build}
rounds=${2:-5}
finder=$(realpath "$build/tavlorn-find")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

find /usr/lib /lib -name '*.so*' -type f 2>/dev/null | LC_ALL=C sort -u |
  while read -r f; do cat "$f"; done | head -c $((1 << 30)) > big.bin || true
[ "$(stat -c %s big.bin)" -eq $((1 << 30)) ] || { echo "not enough libraries for 1 GiB"; exit 1; }
cat big.bin > /dev/null  # into the page cache

# name | tavlorn-find arguments | the others' fixed string or regex
# (tavlorn-find's arguments as the shell reads them)
cases=(
  "literal|-t GLIBC_2.2.5|F:GLIBC_2.2.5"
  "masked|'7F 45 4C 46 0? 01'|P:\\x7fELF[\\x00-\\x0f]\\x01"
  "no hit|-t tavlorn-find-nowhere|F:tavlorn-find-nowhere"
  "every few KiB|'41 57 41 56'|F:AWAV"
)

# Through a pipe: GNU grep and ugrep stop at the first hit when their
# output is /dev/null.
run() {  # prints "seconds peak-KiB"
  /usr/bin/time -f "%e %M" -o time.txt bash -c "$1 | cat" >/dev/null 2>&1 || true
  tail -1 time.txt  # after "Command exited with non-zero status" if any
}

: > times.txt
for round in $(seq "$rounds"); do
  for c in "${cases[@]}"; do
    IFS='|' read -r name ours theirs <<<"$c"
    kind=${theirs%%:*} text=${theirs#*:}
    if [ "$kind" = F ]; then
      rg_args="-a -F -c"; grep_args="-a -F -c"; ug_args="-a -F -c"
    else
      rg_args="-a -c --no-unicode"; grep_args="-c -aUP"; ug_args="-a -c -P"
    fi
    echo "$name|tavlorn-find|$(run "$finder -c $ours big.bin")" >> times.txt
    if command -v rg >/dev/null; then
      echo "$name|ripgrep|$(run "rg $rg_args '$text' big.bin")" >> times.txt; fi
    echo "$name|GNU grep|$(run "LC_ALL=C grep $grep_args '$text' big.bin")" >> times.txt
    if command -v ugrep >/dev/null; then
      echo "$name|ugrep|$(run "ugrep $ug_args '$text' big.bin")" >> times.txt; fi
  done
done

echo "Medians of $rounds rounds on a 1 GiB file in the page cache."
echo
awk -F'|' '
  { split($3, t, " "); key = $1 "|" $2; n[key]++; v[key, n[key]] = t[1]
    if (t[2] > m[key]) m[key] = t[2]; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  function median(key,   c, a, b, x) {
    c = n[key]
    for (a = 1; a <= c; a++) for (b = a + 1; b <= c; b++)
      if (v[key, b] < v[key, a]) { x = v[key, a]; v[key, a] = v[key, b]; v[key, b] = x }
    return c % 2 ? v[key, (c + 1) / 2] : (v[key, c / 2] + v[key, c / 2 + 1]) / 2
  }
  END {
    printf "| pattern | tool | median s | peak memory MiB |\n|---|---|---|---|\n"
    for (i = 1; i <= k; i++) {
      split(order[i], p, "|")
      printf "| %s | %s | %.2f | %.1f |\n", p[1], p[2], median(order[i]), m[order[i]] / 1024
    }
  }' times.txt
echo
echo "Counts (tavlorn-find: hits; the others: lines with a hit):"
for c in "${cases[@]}"; do
  IFS='|' read -r name ours theirs <<<"$c"
  echo "  $name: $(bash -c "$finder -c $ours big.bin" || true)"
done
