#!/usr/bin/env bash
# Times tavlorn-edit's work on a 1 GiB file (and a 1 TiB sparse one) beside
# tavlorn-find and tavlorn-patch doing the same work, and beside hexedit,
# bvi and dhex where they can do it (open a file and draw its first screen,
# timed through tmux until the screen shows the first line; dhex asks for
# its keys on a first run, so it is left out). The core's
# figures come from tavlorn_edit_run, which does what a screen asks without
# the terminal. Prints one table of medians. A benchmark, not a test.
#
#   bench/edit_compare.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail

build=$(realpath "${1:-build}")
rounds=${2:-5}
run=$build/bench/tavlorn_edit_run
editor=$build/tavlorn-edit
finder=$build/tavlorn-find
patcher=$build/tavlorn-patch
[ -x "$run" ] || { echo "no $run: configure with -DTAVLORN_BENCH=ON"; exit 1; }
work=$(mktemp -d)
socket=edit-bench-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

python3 -c "
import random, sys
random.seed(20261226)
block = random.randbytes(1 << 24)
with open('big.bin', 'wb') as f:
    for _ in range(64):
        f.write(block)
"
truncate -s 1T sparse.bin
cp big.bin work.bin

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The core: field 2 is the wall time in ms, 3 the CPU ms, 4 the peak KiB.
core() {
  local field=$1
  shift
  for _ in $(seq "$rounds"); do "$run" "$@" | awk -v f="$field" '{ print $f }'; done | median
}

milliseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# A program started in tmux, timed until its screen shows `marker` (at most
# 60 s).
first_screen() {
  local marker=$1
  shift
  local start end
  tmux -L "$socket" kill-server 2>/dev/null || true
  start=$(date +%s%N)
  tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 32 "$*"
  until tmux -L "$socket" capture-pane -p 2>/dev/null | grep -q "$marker"; do
    [ $(($(date +%s%N) - start)) -lt 60000000000 ] || break
  done
  end=$(date +%s%N)
  tmux -L "$socket" kill-server 2>/dev/null || true
  echo $(((end - start) / 1000000))
}
screen_median() {
  for _ in $(seq "$rounds"); do first_screen "$@"; done | median
}

# A one-line dump and a one-byte hunk for tavlorn-patch: what the editor's
# saves below write, the hunk as tavlorn-diff writes it.
printf '20000000h: 5A\n' >line.txt
{ printf 'Z'; cat big.bin; } >one.bin
"$build/tavlorn-diff" big.bin one.bin >hunk.txt || true

echo "| task | tavlorn-edit | beside it |"
echo "|---|---|---|"
echo "| open 1 GiB, first screen (core) | $(core 2 open big.bin) ms | |"
echo "| open 1 TiB sparse, first screen (core) | $(core 2 open sparse.bin) ms | |"
peers=""
command -v hexedit >/dev/null && peers+="hexedit $(screen_median 00000000 hexedit big.bin) ms; "
command -v bvi >/dev/null && peers+="bvi $(screen_median 00000000 bvi big.bin) ms; "
if [ -x "$editor" ]; then
  # What tmux itself takes to start a program and show a line: the floor
  # under every figure of this row.
  floor=$(screen_median 00000000h "printf '00000000h\\n'; sleep 60")
  echo "| open 1 GiB, first screen (process, in tmux; tmux alone: $floor ms) | $(screen_median 00000000h "$editor" big.bin) ms | $peers |"
fi
if [ -x "$editor" ]; then
  # The process's own CPU time for 2,000 screens paged down and drawn, from
  # the kernel's count for it once the last screen is up.
  tmux -L "$socket" kill-server 2>/dev/null || true
  tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 32 "$editor big.bin"
  until tmux -L "$socket" capture-pane -p | grep -q 00000000h; do :; done
  pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  for _ in $(seq 20); do
    keys=()
    for _ in $(seq 100); do keys+=(NPage); done
    tmux -L "$socket" send-keys "${keys[@]}"
  done
  lines=$(tmux -L "$socket" display -p '#{pane_height}')
  sleep 1
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  tick=$(getconf CLK_TCK)
  tmux -L "$socket" kill-server 2>/dev/null || true
  echo "| 2,000 screens paged down and drawn (process, $lines rows) | $(((after - before) * 1000 / tick)) ms of CPU in all | |"
fi
echo "| 1,000 jumps, each drawn (core) | $(core 2 jump big.bin) ms in all | |"
echo "| 100,000 screens paged down (core) | $(core 3 page big.bin 100000) ms of CPU in all | |"
echo "| peak memory after opening 1 GiB | $(core 4 open big.bin) KiB | |"
echo "| peak memory after 1,000,000 edits | $(core 4 edits big.bin 1000000) KiB | |"
echo "| peak memory after 1,000,000 typed bytes | $(core 4 typed big.bin 1000000) KiB | |"
find_ms=$(for _ in $(seq "$rounds"); do milliseconds "$finder" -t 'NOTHERE!' big.bin; done | median)
echo "| search 1 GiB, no hit | $(core 2 search big.bin '"NOTHERE!"') ms | tavlorn-find $find_ms ms |"
# Each round on a fresh copy, so that every save changes a byte.
patch_ms=$(for _ in $(seq "$rounds"); do cp big.bin work.bin; milliseconds "$patcher" work.bin line.txt; done | median)
save_ms=$(for _ in $(seq "$rounds"); do cp big.bin work.bin; "$run" save work.bin | awk '{ print $2 }'; done | median)
echo "| one changed byte saved, in place | $save_ms ms | tavlorn-patch $patch_ms ms |"
rebuild_ms=$(for _ in $(seq "$rounds"); do cp big.bin one.bin; milliseconds "$patcher" one.bin hunk.txt; done | median)
insert_ms=$(for _ in $(seq "$rounds"); do cp big.bin one.bin; "$run" insert one.bin | awk '{ print $2 }'; done | median)
echo "| one byte put in at the start, saved | $insert_ms ms | tavlorn-patch $rebuild_ms ms |"
