#!/usr/bin/env bash
# Times tavlorn-find beside ripgrep, GNU grep and ugrep in one run, on real
# binary content (the system's shared libraries concatenated into 1 GiB,
# big.bin) and on a few made-up files, all in the page cache. Every tool
# counts (-c); the others count lines with a hit, tavlorn-find counts hits,
# overlapping ones too. Prints medians, peak memory and each tool's count.
# A benchmark, not a test; the peers are installed for it alone (apt-get
# install ripgrep grep ugrep).
#
#   bench/find_compare.sh [BUILD_DIR] [ROUNDS]
#
# The rows, and how their data is made (all of it in a temporary folder,
# removed at exit):
#   literal, masked, no hit, every few KiB
#       big.bin: a literal, a masked pattern (a regex for the others), a
#       literal found nowhere, and one with a hit every few KiB.
#   64 literals
#       big.bin: 64 different words of 8 to 12 letters, digits and
#       underscores (symbol names mostly) that `strings` finds in big.bin,
#       picked evenly from their sorted list, so every one occurs;
#       tavlorn-find gets 64 -t options (its limit), the others a pattern
#       file of fixed strings.
#   4 KiB literal, no hit
#       1 GiB of the byte A (0x41); the pattern is 2,048 A, one H, 2,047 A,
#       so every place matches long and fails in the middle.
#   4 KiB masked, no hit
#       The first 16 MiB of that file; the same pattern with byte 3,072
#       (after the H) any byte: ?? for tavlorn-find, . with (?s) for the
#       others. 16 MiB, as the regex engines take long here.
#   FF masked, FF literal
#       64 MiB of 0xFF; FF x2048, 00, FF x2046, F? (0xF0-0xFF), and the
#       literal FF x2048, 00, FF x2047. ripgrep -F refuses bytes that are
#       not UTF-8 and ugrep -F a NUL, so those two get the literal as a
#       regex of \xHH escapes (their own regex engine, as -F uses).
#   256 B masked, no hit
#       The first 64 MiB of big.bin; 256 bytes of it from the first place
#       past 32 MiB (in steps of 256) whose 256 bytes hold no newline (the
#       others search lines; ripgrep refuses a \n in a pattern) and at least
#       96 different values (code, not padding), byte 100 changed (its top
#       bit flipped, or bit 6 if that makes a newline) so the pattern does
#       not occur, and every 16th byte's
#       low nibble any value: 4? for tavlorn-find, [\x40-\x4f] for the
#       others.
#   zeros x4
#       big.bin; 00 00 00 00. ripgrep --count-matches and ugrep -c -u count
#       matches, not overlapping ones (a run of n zero bytes is n / 4 of
#       them, and n - 3 hits for tavlorn-find); GNU grep counts lines.
#       ugrep -F refuses the NUL, so it gets \x00\x00\x00\x00 as a regex.
# For a regex of bytes ripgrep gets --no-unicode, ugrep -U (not on
# "masked", whose bytes are below 0x80), and GNU grep runs with LC_ALL=C:
# \xHH is then a byte, not a character (without -U, ugrep -P misses hits
# that hold bytes above 0x7F).
#
# A run that passes TAVLORN_BENCH_CAP seconds (default 60) is stopped; its
# row says "over N s, stopped" and that tool is not run on that row again
# (ugrep would take minutes on the FF rows and over an hour on "4 KiB
# literal"). The folder needs about 2.2 GiB of free disk.
set -euo pipefail

build=${1:-build}
rounds=${2:-5}
cap=${TAVLORN_BENCH_CAP:-60}
finder=$(realpath "$build/tavlorn-find")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

find /usr/lib /lib -name '*.so*' -type f 2>/dev/null | LC_ALL=C sort -u |
  while read -r f; do cat "$f"; done | head -c $((1 << 30)) > big.bin || true
[ "$(stat -c %s big.bin)" -eq $((1 << 30)) ] || { echo "not enough libraries for 1 GiB"; exit 1; }

rep() {  # prints $1 $2 times
  local i
  for ((i = 0; i < $2; i++)); do printf '%s' "$1"; done
}

# 64 literals. `strings -a` scans the whole file, not only some sections.
LC_ALL=C strings -a -n 8 big.bin | LC_ALL=C grep -xE '[A-Za-z_][A-Za-z0-9_]{7,11}' |
  LC_ALL=C sort -u > words.txt || true
words=$(wc -l < words.txt)
[ "$words" -ge 64 ] || { echo "fewer than 64 words in big.bin"; exit 1; }
awk -v n="$words" 'NR == int(k * n / 64) + 1 { print; k++ }' words.txt > lits.txt
lits_t=$(sed "s/.*/-t '&'/" lits.txt | tr '\n' ' ')

# The made-up files: tr and head are fast enough (a few seconds per GiB).
head -c $((1 << 30)) /dev/zero | tr '\0' A > aaa-1g.bin
head -c $((16 << 20)) aaa-1g.bin > aaa-16m.bin
head -c $((64 << 20)) /dev/zero | tr '\0' '\377' > ff-64m.bin
head -c $((64 << 20)) big.bin > head-64m.bin

# 4 KiB of A with an H in the middle, and its masked form.
a4k_hex="$(rep '41 ' 2048)48$(rep ' 41' 2047)"
{ rep A 2048; printf H; rep A 2047; } > a4k.txt
a4k_mask_hex="$(rep '41 ' 2048)48$(rep ' 41' 1023) ??$(rep ' 41' 1023)"
body="$(rep A 2048)H$(rep A 1023).$(rep A 1023)"
printf '(?s-u)%s' "$body" > a4k-mask.rg
printf '(?s)%s' "$body" > a4k-mask.pcre

# 0xFF with a NUL in the middle, masked and literal.
ff_mask_hex="$(rep 'FF ' 2048)00$(rep ' FF' 2046) F?"
body="$(rep '\xff' 2048)\\x00$(rep '\xff' 2046)[\\xf0-\\xff]"
printf '(?s-u)%s' "$body" > ff-mask.rg
printf '(?s)%s' "$body" > ff-mask.pcre
ff_hex="$(rep 'FF ' 2048)00$(rep ' FF' 2047)"
{ head -c 2048 ff-64m.bin; printf '\0'; head -c 2047 ff-64m.bin; } > ff-lit.bin
{ rep '\xff' 2048; printf '%s' '\x00'; rep '\xff' 2047; } > ff-lit.re

# 256 bytes of code from big.bin, changed and masked (see the header).
off=$((32 << 20))
while :; do
  near=$(od -An -v -tx1 -j "$off" -N 256 big.bin | tr -s ' \n' '  ')
  values=$(tr ' ' '\n' <<<"$near" | grep . | sort -u | wc -l)
  if ! grep -qw 0a <<<"$near" && [ "$values" -ge 96 ]; then break; fi
  off=$((off + 256))
  [ "$off" -lt $(((64 << 20) - 256)) ] || { echo "no 256 bytes of code in big.bin"; exit 1; }
done
read -ra bytes <<<"$near"
near_hex='' body=''
for i in "${!bytes[@]}"; do
  b=${bytes[i]}
  if [ "$i" -eq 100 ]; then
    v=$((16#$b ^ 0x80)); [ "$v" -ne 10 ] || v=$((16#$b ^ 0x40))  # no newline
    printf -v b %02x "$v"
  fi
  if [ $((i % 16)) -eq 15 ]; then
    near_hex+="${b:0:1}? " body+="[\\x${b:0:1}0-\\x${b:0:1}f]"
  else
    near_hex+="$b " body+="\\x$b"
  fi
done
printf '(?s-u)%s' "$body" > near.rg
printf '(?s)%s' "$body" > near.pcre

printf '\0\0\0\0' > zeros.bin
printf '%s' '\x00\x00\x00\x00' > zeros.re

for f in *.bin; do cat "$f" > /dev/null; done  # into the page cache

# name | data | tavlorn-find's arguments (besides -c) | ripgrep's | GNU
# grep's | ugrep's | a note for the counts
# (the arguments as the shell reads them)
m='\x7fELF[\x00-\x0f]\x01'
cases=(
  "literal|big.bin|-t GLIBC_2.2.5|-a -F -c 'GLIBC_2.2.5'|-a -F -c 'GLIBC_2.2.5'|-a -F -c 'GLIBC_2.2.5'|"
  "masked|big.bin|'7F 45 4C 46 0? 01'|-a -c --no-unicode '$m'|-c -aUP '$m'|-a -c -P '$m'|"
  "no hit|big.bin|-t tavlorn-find-nowhere|-a -F -c 'tavlorn-find-nowhere'|-a -F -c 'tavlorn-find-nowhere'|-a -F -c 'tavlorn-find-nowhere'|"
  "every few KiB|big.bin|'41 57 41 56'|-a -F -c 'AWAV'|-a -F -c 'AWAV'|-a -F -c 'AWAV'|"
  "64 literals|big.bin|$lits_t|-a -F -c -f lits.txt|-a -F -c -f lits.txt|-a -F -c -f lits.txt|"
  "4 KiB literal, no hit|aaa-1g.bin|-e '$a4k_hex'|-a -F -c -f a4k.txt|-a -F -c -f a4k.txt|-a -F -c -f a4k.txt|"
  "4 KiB masked, no hit|aaa-16m.bin|-e '$a4k_mask_hex'|-a -c --no-unicode -f a4k-mask.rg|-c -aUP -f a4k-mask.pcre|-a -c -P -U -f a4k-mask.pcre|"
  "FF masked|ff-64m.bin|-e '$ff_mask_hex'|-a -c --no-unicode -f ff-mask.rg|-c -aUP -f ff-mask.pcre|-a -c -P -U -f ff-mask.pcre|"
  "FF literal|ff-64m.bin|-e '$ff_hex'|-a -c --no-unicode -f ff-lit.re|-a -F -c -f ff-lit.bin|-a -c -U -f ff-lit.re|ripgrep and ugrep get it as a regex of \\xHH escapes"
  "256 B masked, no hit|head-64m.bin|-e '$near_hex'|-a -c --no-unicode -f near.rg|-c -aUP -f near.pcre|-a -c -P -U -f near.pcre|"
  "zeros x4|big.bin|-e '00 00 00 00'|-a -F --count-matches -f zeros.bin|-a -F -c -f zeros.bin|-a -c -u -U -f zeros.re|ripgrep and ugrep count matches, not overlapping ones; GNU grep lines; ugrep as a regex"
)
tools=("tavlorn-find" "ripgrep" "GNU grep" "ugrep")
programs=("$finder" rg grep ugrep)
# timeout next to the tool, not around the pipe: stopped, the tool is then
# still waited for, and its peak memory counted.
commands=("timeout $cap $finder -c" "timeout $cap rg" "LC_ALL=C timeout $cap grep"
  "timeout $cap ugrep")

# Through a pipe: GNU grep and ugrep stop at the first hit when their
# output is /dev/null. pipefail: the tool's exit status (124 when stopped),
# not cat's.
run() {  # prints "seconds peak-KiB|exit status|count"
  /usr/bin/time -f "%e %M" -o time.txt bash -o pipefail -c "$1 | cat" >out.txt 2>err.txt || true
  local status
  status=$(sed -n 's/^Command exited with non-zero status //p' time.txt)
  # after "Command exited with non-zero status" if any; ripgrep -c prints
  # nothing for no hit
  echo "$(tail -1 time.txt)|${status:-0}|$(tail -1 out.txt)"
}

declare -A stopped
: > times.txt
for round in $(seq "$rounds"); do
  for c in "${cases[@]}"; do
    IFS='|' read -r name data ours rg_args grep_args ug_args note <<<"$c"
    args=("$ours" "$rg_args" "$grep_args" "$ug_args")
    for t in "${!tools[@]}"; do
      tool=${tools[t]}
      [ -n "${stopped[$name|$tool]:-}" ] && continue
      command -v "${programs[t]}" >/dev/null || continue
      result=$(run "${commands[t]} ${args[t]} $data")
      echo "$name|$tool|$result" >> times.txt
      case $result in *"|124|"*) stopped[$name|$tool]=1 ;; esac
    done
  done
done

echo "Medians of $rounds rounds, the data in the page cache: big.bin 1 GiB of"
echo "shared libraries; \"4 KiB literal\" 1 GiB of A; \"4 KiB masked\" 16 MiB of A;"
echo "\"FF\" 64 MiB of 0xFF; \"256 B masked\" the first 64 MiB of big.bin."
echo
awk -F'|' -v cap="$cap" '
  { split($3, t, " "); key = $1 "|" $2; n[key]++; v[key, n[key]] = t[1]
    if (t[2] > m[key]) m[key] = t[2]; if (!(key in seen)) { seen[key] = 1; order[++k] = key }
    if ($4 == 124) out[key] = "over " cap " s, stopped"
    else if ($4 > 1 && !(key in out)) out[key] = "failed (exit " $4 ")" }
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
      s = order[i] in out ? out[order[i]] : sprintf("%.2f", median(order[i]))
      printf "| %s | %s | %s | %.1f |\n", p[1], p[2], s, m[order[i]] / 1024
    }
  }' times.txt
echo
echo "Counts of the last round (tavlorn-find: hits, overlapping ones too; the"
echo "others: lines with a hit, unless said; nothing printed shows as 0):"
for c in "${cases[@]}"; do
  IFS='|' read -r name data ours rg_args grep_args ug_args note <<<"$c"
  awk -F'|' -v name="$name" '
    $1 == name { count[$2] = ($4 == 124) ? "stopped" : ($4 > 1) ? "failed" : ($5 == "") ? 0 : $5
                 if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
    END { line = "  " name ":"
          for (i = 1; i <= k; i++) line = line (i > 1 ? "," : "") " " order[i] " " count[order[i]]
          print line }' times.txt
  [ -z "$note" ] || echo "    ($note)"
done
