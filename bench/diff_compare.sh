#!/usr/bin/env bash
# Measures tavlorn-diff and tavlorn-patch beside xdelta3, bsdiff and zstd
# (and cmp, and tavlorn dumping both files) on pairs of files, and prints
# one Markdown table: for each pair and tool the output size, the median
# wall time of ROUNDS runs from a warm page cache, and the peak memory
# (/usr/bin/time %M, the largest of the rounds). A benchmark, not a test.
#
#   bench/diff_compare.sh [BUILD_DIR] [ROUNDS] [small]
#   TAVLORN_BENCH_ROWS=bg bench/diff_compare.sh build 1    # only (b) and (g)
#
# BUILD_DIR holds tavlorn, tavlorn-diff and tavlorn-patch (default: build);
# ROUNDS defaults to 3. Missing peers are installed with apt-get when run as
# root (xdelta3, bsdiff, zstd, time); otherwise their rows say so.
#
# The pairs (bench/make_pair.py writes them into a temporary folder, from
# fixed seeds; each pair is deleted once measured). "Edits" are a third
# insertions, a third deletions, a third replacements of 1 to 64 bytes at
# random places; real content is the system's shared libraries concatenated.
#   (a) 1 MiB of real content, one byte inserted at the start
#   (b) 64 MiB of real content, 1,000 edits; and applying the diffs
#   (c) 1 GiB of real content, 10,000 edits; and applying the diffs (left
#       out with "small")
#   (d) 512 MiB of real content, 5,000 edits (time (c) / time (d) shows
#       how the time grows; at most 2.3 is wanted)
#   (e) two unrelated files of random bytes, 256 MiB and 512 MiB
#   (f) one repeated byte, 256 MiB and 512 MiB, NEW with 10 edits
#   (g) identical 1 GiB files: tavlorn-diff beside cmp
#   (h) 1 GiB of real content, 10,000 replacements only (every byte at its
#       offset): tavlorn-diff
#   (i) 64 MiB of random bytes differing everywhere: tavlorn-diff beside
#       cmp -l and beside tavlorn dumping both files
# The pairs (j) to (t) run only when TAVLORN_BENCH_ROWS names them (e.g.
# TAVLORN_BENCH_ROWS=jklmnopqrst). In (j) to (o) one small edit hides in data
# that makes it hard to find; its diff should stay small whatever the data:
#   (j) DE AD BE EF repeated, 161 random bytes inserted at offset 40,000:
#       1 MiB and 16 MiB
#   (k) 64 MiB of 16 random bytes repeated, 1,000 random bytes inserted at
#       a third
#   (l) 1 MiB of 10 20 30 40 50 repeated, 161 random bytes inserted at 40,000
#   (m) 16 MiB of random bytes, a 17,000-byte block moved from 12 MiB to
#       2 MiB; and the same block copied to 2 MiB (OLD's kept as well)
#   (n) 8 MiB of random bytes, 4,000,000 bytes replaced at 1 MiB, then one
#       byte flipped every 4,096 after them
#   (o) a 4,096-byte random record repeated 1,000 times, 500 random bytes
#       inserted in copies 10 and 900
# In (p) to (t) the edits are many; the time should grow in step with the
# size:
#   (p) random bytes, one byte inserted every 1,000: 240, 260 and 320 MiB
#   (q) 64 MiB of random bytes, one byte changed every 10,000, one byte
#       inserted in the middle
#   (r) 00 FF repeated, an edit of one byte every 33 to 100 bytes (an
#       insertion, a deletion, a replacement in turn): 8 MiB and 16 MiB
#   (s) 20,000 snippets of 128 random bytes, each followed by random fill,
#       and NEW the snippets in a shuffled order, each with the fill that
#       followed it in OLD: blocks reordered (snippet and fill being random
#       alike, OLD is random bytes cut into 20,000 blocks); 8, 32, 128 MiB
#   (t) 512 MiB of random bytes, an edit of 1 to 64 bytes every 200 to 480
#       (an insertion, a deletion, a replacement in turn; about 1.5 million)
# After the table, a line per tool gives time over time for (j), (p), (r)
# and (s) beside the ratio of the sizes.
# bsdiff runs only where OLD is at most 64 MiB (it needs about 17 times the
# file size in memory and minutes); its larger rows say "out of reach". zstd
# gets --long=N (a window as large as the larger file) once the files pass
# 128 MiB, on both ends, as zstd asks. On the apply rows FILE is a copy of
# OLD made before the clock starts; tavlorn-patch flushes FILE to the disk
# before it ends and the peers do not, so "cp OLD FILE && sync FILE" shows
# what writing and flushing the file costs.
#
# How long it takes (3 rounds, on 15 cores, 23 GB, a disk writing about
# 700 MB/s): about 12 minutes; "small" leaves out (c) and saves about 70 s.
# Of the 12, xdelta3 on the two unrelated pairs takes 5.5 (it runs once
# there: a tool whose first round passes TAVLORN_BENCH_SLOW seconds, default
# 60, is not run again) and bsdiff on (b) 70 s. TAVLORN_BENCH_ROWS picks
# pairs by letter (default abcdefghi; jklmnopqrst are the pairs (j) to (t)).
# (j) to (t) take about 34 minutes with 3 rounds and 25 with one, of which
# 20 are bsdiff stopped at TAVLORN_BENCH_LIMIT on (j) at 16 MiB and on (k)
# (see below); of the rest, bsdiff on (j) at 1 MiB, on (n) and on (q) takes
# 20 to 40 s a round, xdelta3 on (s) at 128 MiB 45 to 60 s.
#
# tavlorn-diff writes its output to a file limited with ulimit -f to
# TAVLORN_BENCH_CAP_GB GiB (default 6): a diff that would be larger is
# stopped and its row says "over N GiB, stopped" with the time it had run.
# Every run is stopped once it passes TAVLORN_BENCH_LIMIT seconds (default
# 600, well above the longest run of (a) to (i)); its row says "over N s,
# stopped". bsdiff meets it on (j) at 16 MiB and on (k): on data of a short
# period its time grows faster than the square of the size (27 s on (j) at
# 1 MiB, 560 s at 4 MiB).
# The folder needs about twice the largest pair plus that cap of free disk.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
build=${1:-build}
rounds=${2:-3}
wanted=${TAVLORN_BENCH_ROWS:-abcdefghi}
[ "${3:-}" = small ] && wanted=${wanted//c/}
cap_gb=${TAVLORN_BENCH_CAP_GB:-6}
slow=${TAVLORN_BENCH_SLOW:-60}
limit=${TAVLORN_BENCH_LIMIT:-600}
tool=$(realpath "$build/tavlorn")
differ=$(realpath "$build/tavlorn-diff")
patcher=$(realpath "$build/tavlorn-patch")
maker=$here/make_pair.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

have() { command -v "$1" >/dev/null 2>&1; }
want() { case $wanted in *"$1"*) return 0 ;; *) return 1 ;; esac; }
say() { echo "$*" >&2; }

missing=
have xdelta3 || missing="$missing xdelta3"
have bsdiff || missing="$missing bsdiff"
have zstd || missing="$missing zstd"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ] && [ "$(id -u)" = 0 ] && have apt-get; then
  say "installing$missing"
  # shellcheck disable=SC2086
  apt-get update -qq >/dev/null && apt-get install -y -qq $missing >/dev/null
fi
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed"; exit 1; }

commas() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

rows=$work/rows.txt     # pair, tool, output, seconds, peak MiB; tab apart
times=$work/times.txt   # pair id, tool, median seconds, for the scaling lines
: > "$rows"
: > "$times"
row() { printf '%s\t%s\t%s\t%s\t%s\n' "$@" >> "$rows"; }

median() {  # the median of the numbers on standard input
  sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# run_once OUT IN COMMAND...: runs COMMAND once with standard output to OUT
# and standard input from IN, writes "seconds peak-KiB exit" to run.txt.
# ulimit -f bounds what COMMAND may write (in 1 KiB blocks), timeout how
# long it may run (exit 124 once TAVLORN_BENCH_LIMIT seconds have passed).
run_once() {
  local out=$1 in=$2 start end code
  shift 2
  start=$(date +%s%N)
  ( ulimit -f $((cap_gb << 20)); exec /usr/bin/time -f %M -o mem.txt \
      timeout -k 10 "$limit" "$@" >"$out" <"$in" ) \
    2>err.txt && code=0 || code=$?
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" -v m="$(tail -1 mem.txt)" -v c="$code" \
    'BEGIN { printf "%.4f %s %s\n", (b - a) / 1e9, m, c }' > run.txt
}

# measure ID LABEL TOOL RESULT OUT IN OKCODES COMMAND...: ROUNDS runs of
# COMMAND; RESULT is the file whose size is the output bytes; OKCODES the
# exit statuses that count as success (e.g. "0 1" for a diff); RESULT
# count:FILE means FILE holds the byte count (of a pipe). A tool whose first
# round takes more than TAVLORN_BENCH_SLOW seconds (default 60) runs once,
# and its row says so; one stopped at TAVLORN_BENCH_LIMIT seconds says that.
# With
# verify=check the output cell says whether RESULT equals new.bin instead,
# with verify=none it is "-".
measure() {
  local id=$1 label=$2 name=$3 result=$4 out=$5 in=$6 ok=$7 secs kib code cell once=
  shift 7
  : > secs.txt
  : > kib.txt
  say "  $name"
  for _ in $(seq "$rounds"); do
    rm -f "${result#count:}"
    run_once "$out" "$in" "$@"
    read -r secs kib code < run.txt
    echo "$kib" >> kib.txt
    if [ "$code" = 153 ] || { [ -f "$result" ] && [ "$(stat -c %s "$result")" -ge $((cap_gb << 30)) ]; }; then
      row "$label" "$name" "over $cap_gb GiB, stopped" ">$(printf %.2f "$secs")" \
        "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')"
      rm -f "$result"
      return 0
    fi
    if [ "$code" = 124 ] && awk -v s="$secs" -v l="$limit" 'BEGIN { exit !(s >= l) }'; then
      row "$label" "$name" "over $limit s, stopped" ">$(printf %.2f "$secs")" \
        "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')"
      rm -f "${result#count:}"
      return 0
    fi
    case " $ok " in
      *" $code "*) ;;
      *) row "$label" "$name" "failed, exit $code" "-" "-"; return 0 ;;
    esac
    echo "$secs" >> secs.txt
    if awk -v s="$secs" -v l="$slow" 'BEGIN { exit !(s > l) }'; then
      once=" (1 run)"
      break
    fi
  done
  secs=$(median < secs.txt)
  kib=$(sort -n kib.txt | tail -1)
  printf '%s\t%s\t%s\n' "$id" "${name%% --long=*}" "$secs" >> "$times"
  case ${verify:-} in
    check) if cmp -s "$result" new.bin; then cell=ok; else cell=WRONG; fi ;;
    none) cell=- ;;
    *) case $result in
         count:*) cell=$(commas "$(tr -d ' ' < "${result#count:}")") ;;
         *) cell=$(commas "$(stat -c %s "$result")") ;;
       esac ;;
  esac
  row "$label" "$name" "$cell" "$(printf %.3f "$secs")$once" \
    "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')"
}

# pair ID LABEL MAKE_PAIR_ARGUMENTS...: writes old.bin and new.bin, reads
# them into the page cache, and sets $label to LABEL with what changed.
pair() {
  local id=$1 text=$2 report changed how
  shift 2
  say "($id) $text [at ${SECONDS} s]"
  rm -f old.bin new.bin
  report=$(python3 "$maker" "$@" old.bin new.bin | tail -1)
  # The report ends with a byte count and what it counts: "changed", or
  # "moved" or "copied" for blocks moved, copied or reordered.
  case $report in
    unrelated*) label="(${id:0:1}) $text" ;;
    *) changed=$(echo "$report" | awk '{ print $(NF - 1) }')
       how=$(echo "$report" | awk '{ print $NF }')
       label="(${id:0:1}) $text, $(commas "$changed") byte$([ "$changed" = 1 ] || echo s) $how" ;;
  esac
  cat old.bin new.bin > /dev/null
}

# zstd_long: the --long=N zstd needs for old.bin and new.bin, or nothing.
zstd_long() {
  local size
  size=$(stat -c %s old.bin new.bin | sort -n | tail -1)
  awk -v s="$size" 'BEGIN { w = 10; while (2 ^ w < s) w++; if (w > 27) printf "--long=%d", w }'
}

# peers ID: tavlorn-diff, xdelta3, bsdiff and zstd on old.bin and new.bin.
peers() {
  local id=$1 size long
  measure "$id" "$label" tavlorn-diff diff.txt diff.txt /dev/null "0 1" \
    "$differ" old.bin new.bin
  if have xdelta3; then
    measure "$id" "$label" xdelta3 delta.xd3 /dev/null /dev/null 0 \
      xdelta3 -e -f -s old.bin new.bin delta.xd3
  else
    row "$label" xdelta3 "not installed" - -
  fi
  size=$(stat -c %s old.bin)
  if ! have bsdiff; then
    row "$label" bsdiff "not installed" - -
  elif [ "$size" -le $((64 << 20)) ]; then
    measure "$id" "$label" bsdiff delta.bsd /dev/null /dev/null 0 \
      bsdiff old.bin new.bin delta.bsd
  else
    row "$label" bsdiff "out of reach" - -
  fi
  if have zstd; then
    long=$(zstd_long)
    # shellcheck disable=SC2086
    measure "$id" "$label" "zstd --patch-from${long:+ $long}" delta.zst /dev/null /dev/null 0 \
      zstd -q -f $long --patch-from=old.bin new.bin -o delta.zst
  else
    row "$label" zstd "not installed" - -
  fi
}

# apply ID: applies the diffs peers ID left and checks each result.
apply() {
  local id=$1 what secs kib code result long failed
  what="(${id}) applying, FILE = OLD first"
  say "  applying"
  if [ -f diff.txt ]; then
    : > secs.txt
    : > kib.txt
    failed=
    for _ in $(seq "$rounds"); do
      cp old.bin file.bin
      run_once /dev/null diff.txt "$patcher" file.bin
      read -r secs kib code < run.txt
      if [ "$code" != 0 ]; then failed=$code; break; fi
      echo "$secs" >> secs.txt
      echo "$kib" >> kib.txt
    done
    if [ -n "$failed" ]; then
      row "$what" "tavlorn-patch FILE < diff" "failed, exit $failed" \
        "$(printf %.3f "$secs")" "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')"
    else
      if cmp -s file.bin new.bin; then result=ok; else result=WRONG; fi
      row "$what" "tavlorn-patch FILE < diff" "$result" "$(printf %.3f "$(median < secs.txt)")" \
        "$(sort -n kib.txt | tail -1 | awk '{ printf "%.1f", $1 / 1024 }')"
    fi
  else
    row "$what" "tavlorn-patch FILE < diff" "no complete diff" - -
  fi
  verify=none measure "$id-apply" "$what" "cp OLD FILE && sync FILE" file.bin /dev/null \
    /dev/null 0 sh -c 'cp old.bin file.bin && sync file.bin'
  if [ -f delta.xd3 ]; then
    verify=check measure "$id-apply" "$what" "xdelta3 -d" out.bin /dev/null /dev/null 0 \
      xdelta3 -d -f -s old.bin delta.xd3 out.bin
  fi
  if [ -f delta.bsd ]; then
    verify=check measure "$id-apply" "$what" "bspatch" out.bin /dev/null /dev/null 0 \
      bspatch old.bin out.bin delta.bsd
  fi
  if [ -f delta.zst ]; then
    long=$(zstd_long)
    # shellcheck disable=SC2086
    verify=check measure "$id-apply" "$what" "zstd -d --patch-from${long:+ $long}" out.bin /dev/null /dev/null 0 \
      zstd -d -q -f $long --patch-from=old.bin delta.zst -o out.bin
  fi
  rm -f file.bin out.bin
}

done_with_pair() { rm -f old.bin new.bin diff.txt delta.xd3 delta.bsd delta.zst; }

started=$(date +%s)
label=

if want a; then
  pair a "1 MiB, one byte inserted at the start" --content libs --size $((1 << 20)) --first-byte
  peers a
  done_with_pair
fi

if want b; then
  pair b "64 MiB, 1,000 edits" --content libs --size $((64 << 20)) --seed 2 --edits 1000
  peers b
  apply b
  done_with_pair
fi

if want c; then
  pair c "1 GiB, 10,000 edits" --content libs --size $((1 << 30)) --seed 3 --edits 10000
  peers c
  apply c
  done_with_pair
fi

if want d; then
  pair d "512 MiB, 5,000 edits" --content libs --size $((512 << 20)) --seed 4 --edits 5000
  peers d
  done_with_pair
fi

if want e; then
  for mib in 256 512; do
    pair "e$mib" "$mib MiB, unrelated random bytes" --content random --size $((mib << 20)) \
      --seed $((50 + mib)) --unrelated $((51 + mib))
    peers "e$mib"
    done_with_pair
  done
fi

if want f; then
  for mib in 256 512; do
    pair "f$mib" "$mib MiB of one repeated byte, 10 edits" --content byte --size $((mib << 20)) \
      --seed $((60 + mib)) --edits 10
    peers "f$mib"
    done_with_pair
  done
fi

if want g; then
  pair g "1 GiB, identical" --content libs --size $((1 << 30)) --edits 0
  label="(g) 1 GiB, identical"
  measure g "$label" tavlorn-diff diff.txt diff.txt /dev/null 0 "$differ" old.bin new.bin
  measure g "$label" cmp cmp.txt cmp.txt /dev/null 0 cmp old.bin new.bin
  done_with_pair
fi

if want h; then
  pair h "1 GiB, 10,000 replacements at equal offsets" --content libs --size $((1 << 30)) \
    --seed 8 --edits 10000 --kinds replace
  measure h "$label" tavlorn-diff diff.txt diff.txt /dev/null "0 1" "$differ" old.bin new.bin
  done_with_pair
fi

if want i; then
  pair i "64 MiB, random, differing everywhere" --content random --size $((64 << 20)) \
    --seed 2 --unrelated 3
  # Through a pipe, as this row has always been measured: cmp notices
  # /dev/null and stops at the first difference. wc -c reads the pipe.
  measure i "$label" "tavlorn-diff | wc -c" count:n.txt /dev/null /dev/null 0 \
    sh -c "\"$differ\" old.bin new.bin | wc -c > n.txt"
  measure i "$label" "cmp -l | wc -c" count:n.txt /dev/null /dev/null 0 \
    sh -c "cmp -l old.bin new.bin | wc -c > n.txt"
  measure i "$label" "tavlorn -nl OLD; tavlorn -nl NEW | wc -c" count:n.txt /dev/null /dev/null 0 \
    sh -c "{ \"$tool\" -nl old.bin; \"$tool\" -nl new.bin; } | wc -c > n.txt"
  done_with_pair
fi

# The rows below run only when TAVLORN_BENCH_ROWS names them. (j) to (o):
# one small edit in data that makes it hard to find, whose diff should stay
# small.

if want j; then
  for mib in 1 16; do
    pair "j$mib" "$mib MiB of DE AD BE EF repeated, 161 random bytes inserted at 40,000" \
      --content repeat --pattern deadbeef --size $((mib << 20)) --seed $((100 + mib)) \
      --insert 40000:161
    peers "j$mib"
    done_with_pair
  done
fi

if want k; then
  pair k "64 MiB of 16 random bytes repeated, 1,000 random bytes inserted at a third" \
    --content repeat --period 16 --size $((64 << 20)) --seed 110 \
    --insert $(((64 << 20) / 3)):1000
  peers k
  done_with_pair
fi

if want l; then
  pair l "1 MiB of 10 20 30 40 50 repeated, 161 random bytes inserted at 40,000" \
    --content repeat --pattern 1020304050 --size $((1 << 20)) --seed 120 --insert 40000:161
  peers l
  done_with_pair
fi

if want m; then
  pair mmove "16 MiB random, a 17,000-byte block moved from 12 MiB to 2 MiB" \
    --content random --size $((16 << 20)) --seed 130 --move $((12 << 20)):17000:$((2 << 20))
  peers mmove
  done_with_pair
  pair mcopy "16 MiB random, a 17,000-byte block at 12 MiB copied to 2 MiB" \
    --content random --size $((16 << 20)) --seed 130 --copy $((12 << 20)):17000:$((2 << 20))
  peers mcopy
  done_with_pair
fi

if want n; then
  pair n "8 MiB random, 4,000,000 bytes replaced at 1 MiB, then a byte flipped every 4,096" \
    --content random --size $((8 << 20)) --seed 140 --replace $((1 << 20)):4000000 \
    --change-every 4096:$(((1 << 20) + 4000000))
  peers n
  done_with_pair
fi

if want o; then
  pair o "a 4,096-byte random record repeated 1,000 times, 500 random bytes inserted in copies 10 and 900" \
    --content repeat --period 4096 --size $((4096 * 1000)) --seed 150 \
    --insert $((10 * 4096 + 2000)):500 --insert $((900 * 4096 + 1000)):500
  peers o
  done_with_pair
fi

# (p) to (t): many edits, on which the time should grow in step with the
# size.

if want p; then
  for mib in 240 260 320; do
    pair "p$mib" "$mib MiB random, a byte inserted every 1,000" \
      --content random --size $((mib << 20)) --seed $((160 + mib)) --insert-every 1000
    peers "p$mib"
    done_with_pair
  done
fi

if want q; then
  pair q "64 MiB random, a byte changed every 10,000, one inserted in the middle" \
    --content random --size $((64 << 20)) --seed 170 --change-every 10000 \
    --insert $((32 << 20)):1
  peers q
  done_with_pair
fi

if want r; then
  for mib in 8 16; do
    pair "r$mib" "$mib MiB of 00 FF repeated, a one-byte edit every 33 to 100" \
      --content repeat --pattern 00ff --size $((mib << 20)) --seed $((180 + mib)) \
      --every 33:100 --lengths 1:1
    peers "r$mib"
    done_with_pair
  done
fi

if want s; then
  for mib in 8 32 128; do
    pair "s$mib" "$mib MiB random, 20,000 snippets with their fills reordered" \
      --content random --size $((mib << 20)) --seed $((190 + mib)) --reorder 20000
    peers "s$mib"
    done_with_pair
  done
fi

if want t; then
  pair t "512 MiB random, an edit of 1 to 64 bytes every 200 to 480" \
    --content random --size $((512 << 20)) --seed 200 --every 200:480
  peers t
  done_with_pair
fi

echo "Medians of $rounds rounds from a warm page cache; peak memory is the largest"
echo "of the rounds (/usr/bin/time %M). Output bytes: the diff, delta or patch"
echo "written; on the apply rows whether the result equals NEW."
echo
echo "| pair | tool | output bytes | seconds | peak MiB |"
echo "|---|---|---:|---:|---:|"
awk -F'\t' '{ for (i = 1; i <= 5; i++) gsub(/\|/, "\\|", $i)
  printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }' "$rows"
echo
awk -F'\t' '
  { t[$1 " " $2] = $3; if (!($2 in seen)) { seen[$2] = 1; tools[++n] = $2 } }
  function ratio(a, b, name) {
    if ((a " " name) in t && (b " " name) in t && t[b " " name] > 0)
      return sprintf("%.2f", t[a " " name] / t[b " " name])
    return "n/a"
  }
  END {
    for (i = 1; i <= n; i++) {
      name = tools[i]
      if (!(("d " name) in t) && !(("e256 " name) in t) && !(("f256 " name) in t)) continue
      if (!shown++)
        print "Scaling, time over time: (c) 1 GiB / (d) 512 MiB edited (tavlorn-diff: at most" \
          " 2.3 wanted), (e) and (f) 512 MiB / 256 MiB:"
      printf "%s: (c)/(d) %s, (e) %s, (f) %s.\n", name, ratio("c", "d", name),
        ratio("e512", "e256", name), ratio("f512", "f256", name)
    }
    shown = 0
    for (i = 1; i <= n; i++) {
      name = tools[i]
      if (name != "tavlorn-diff" && name != "xdelta3") continue
      if (!(("j1 " name) in t) && !(("p240 " name) in t) && !(("r8 " name) in t) &&
          !(("s8 " name) in t)) continue
      if (!shown++)
        print "Scaling of the new rows, time over time (in brackets the ratio of the sizes," \
          " which a time in step with the size gives): (j) 16 / 1 MiB (16), (p) 260 / 240 MiB" \
          " (1.08) and 320 / 240 MiB (1.33), (r) 16 / 8 MiB (2), (s) 32 / 8 MiB (4) and" \
          " 128 / 32 MiB (4):"
      printf "%s: (j) %s, (p) %s and %s, (r) %s, (s) %s and %s.\n", name,
        ratio("j16", "j1", name), ratio("p260", "p240", name), ratio("p320", "p240", name),
        ratio("r16", "r8", name), ratio("s32", "s8", name), ratio("s128", "s32", name)
    }
  }' "$times"
# The kernel slows a writer to the disk's pace once about the middle of
# vm.dirty_background_ratio and vm.dirty_ratio of memory waits to be written.
dirty=$(awk -v r="$(cat /proc/sys/vm/dirty_ratio)" -v b="$(cat /proc/sys/vm/dirty_background_ratio)" \
  '/^MemTotal:/ { printf "%.0f", $2 * 1024 * (r + b) / 200 }' /proc/meminfo)
awk -F'\t' -v d="$dirty" '$2 == "tavlorn-diff" { b = $3; gsub(/,/, "", b); if (b + 0 > d + 0) big = 1 }
  END { if (big) printf "Diffs past about %.1f GB are written in part at the speed of the disk: the" \
    " kernel holds a writer back once that much waits to be written (vm.dirty_ratio).\n", d / 1e9 }' "$rows"
want b || want c && echo "tavlorn-patch flushes FILE to the disk before it ends; xdelta3 -d, bspatch and" \
  "zstd -d do not (cp OLD FILE && sync FILE is the cost of writing and flushing it)."
echo "zstd ran with --long=N (a window as large as the file) past 128 MiB, on both ends."
want c || echo "The 1 GiB edited pair (c) was left out."
echo "Whole run: $(( $(date +%s) - started )) s."
