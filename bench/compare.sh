#!/usr/bin/env bash
# Times tavlorn beside its floor (one write per line and nothing else) and
# beside the tools a user might pick instead, on three destinations, and
# prints medians, ratios, peak memory and the start-up time on a small file.
# A benchmark, not a test.
#
#   bench/compare.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR holds tavlorn and bench/tavlorn_floor (default: build).
set -euo pipefail

build=${1:-build}
rounds=${2:-5}
tool=$(realpath "$build/tavlorn")
floor=$(realpath "$build/bench/tavlorn_floor")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Deterministic inputs: a fixed-seed byte stream (no two runs differ).
make_input() {
  python3 -c "import random,sys; random.seed(20261221); sys.stdout.buffer.write(random.randbytes($1))"
}
make_input $((64 << 20)) > in64.bin
head -c $((4 << 20)) in64.bin > in4.bin

have() { command -v "$1" >/dev/null 2>&1; }

# name | command on FILE, writing to standard output | command writing to OUT
peers() {
  echo "tavlorn|$tool -nl FILE|$tool -nl -oOUT FILE"
  echo "floor|$floor FILE|$floor FILE >OUT"
  have xxd && echo "xxd|xxd FILE|xxd FILE >OUT"
  if [ "$1" = small ]; then
    have od && echo "od|od -A x -t x1z -v FILE|od -A x -t x1z -v FILE >OUT"
    have hexdump && echo "hexdump|hexdump -C -v FILE|hexdump -C -v FILE >OUT"
  fi
  return 0
}

command_for() {  # destination, stdout form, file form, input
  case $1 in
    null) echo "${2//FILE/$4} >/dev/null" ;;
    pipe) echo "${2//FILE/$4} | cat >/dev/null" ;;
    file) local c=${3//FILE/$4}; echo "${c//OUT/out.txt}" ;;
  esac
}

seconds() {  # runs one command once, prints its wall time in seconds
  if have hyperfine; then
    hyperfine -N --runs 1 --style none --export-json t.json \
      "bash -c '$1'" >/dev/null 2>&1
    awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); print $2; exit }' t.json
  else
    local start end
    start=$(date +%s%N)
    bash -c "$1"
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
  fi
}

: > times.txt
for size in large small; do
  input=$([ $size = large ] && echo in64.bin || echo in4.bin)
  for round in $(seq "$rounds"); do
    for dest in null pipe file; do
      # Alternate the tools within each round so drift hits all alike.
      while IFS='|' read -r name stdout_form file_form; do
        t=$(seconds "$(command_for $dest "$stdout_form" "$file_form" $input)")
        echo "$size $dest $name $t" >> times.txt
      done < <(peers $size)
    done
  done
done

# awk: the median of v[key, 1] to v[key, n[key]], which it sorts in place.
median_awk='
  function median(key,   k, i, j, t) {
    k = n[key]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++)
      if (v[key, j] < v[key, i]) { t = v[key, i]; v[key, i] = v[key, j]; v[key, j] = t }
    return k % 2 ? v[key, (k + 1) / 2] : (v[key, k / 2] + v[key, k / 2 + 1]) / 2
  }'

echo "Medians of $rounds rounds; ratios to the floor and to xxd (lower is faster)."
echo
awk "$median_awk"'
  { key = $1 " " $2 " " $3; n[key]++; v[key, n[key]] = $4 }
  END {
    for (key in n) med[key] = median(key)
    split("large small", sizes, " ")
    split("null pipe file", dests, " ")
    split("tavlorn floor xxd od hexdump", tools, " ")
    printf "| input | destination | tool | / floor | / xxd | median s |\n"
    printf "|---|---|---|---|---|---|\n"
    for (s = 1; s <= 2; s++) for (d = 1; d <= 3; d++) for (t = 1; t <= 5; t++) {
      key = sizes[s] " " dests[d] " " tools[t]
      if (!(key in med)) continue
      f = med[sizes[s] " " dests[d] " floor"]
      x = med[sizes[s] " " dests[d] " xxd"]
      printf "| %s | %s | %s | %.2f | %s | %.3f |\n", (s == 1 ? "64 MiB" : "4 MiB"),
        dests[d], tools[t], med[key] / f, (x ? sprintf("%.2f", med[key] / x) : "-"), med[key]
    }
  }' times.txt

echo
echo "Peak memory (KiB, /usr/bin/time %M):"
if [ -x /usr/bin/time ]; then
  echo "  tavlorn 64 MiB:        $(/usr/bin/time -f %M "$tool" -nl in64.bin 2>&1 >/dev/null | tail -1)"
  echo "  floor 64 MiB:          $(/usr/bin/time -f %M "$floor" in64.bin 2>&1 >/dev/null | tail -1)"
  have xxd && echo "  xxd 64 MiB:            $(/usr/bin/time -f %M xxd in64.bin 2>&1 >/dev/null | tail -1)"
  truncate -s 1G sparse.bin
  # The first 100 MiB of the dump are enough: memory does not grow with the
  # position in the file.
  echo "  tavlorn 1 GiB sparse:  $( { /usr/bin/time -f %M "$tool" -nl sparse.bin | head -c $((100 << 20)) >/dev/null; } 2>&1 | tail -1)"
fi

# Start-up: a 100-byte file, where the cost is starting the process. Each
# round times every tool once (hyperfine, many runs, the median), in turn, so
# that drift hits all alike; the table shows the median over the rounds.
echo
if have hyperfine; then
  head -c 100 in4.bin > in100.bin
  : > start.txt
  for round in $(seq "$rounds"); do
    for entry in "tavlorn|$tool -nl in100.bin" "floor|$floor in100.bin" \
                 "xxd|xxd in100.bin" "od|od -A x -t x1z -v in100.bin" \
                 "hexdump|hexdump -C -v in100.bin"; do
      name=${entry%%|*} command=${entry#*|}
      have "${command%% *}" || continue
      hyperfine -N --warmup 20 --runs 300 --style none --export-json s.json \
        --output null "$command" >/dev/null 2>&1
      awk -v n="$name" -F: '/"median"/ { gsub(/[ ,]/, "", $2); print n, $2; exit }' \
        s.json >> start.txt
    done
  done
  echo "Start-up on a 100-byte file, to /dev/null: medians of $rounds rounds of 300 runs."
  echo
  awk "$median_awk"'
    { n[$1]++; v[$1, n[$1]] = $2 }
    END {
      for (t in n) med[t] = median(t)
      printf "| tool | / floor | median ms |\n|---|---|---|\n"
      split("tavlorn floor xxd od hexdump", tools, " ")
      for (i = 1; i <= 5; i++) if (tools[i] in med)
        printf "| %s | %.2f | %.3f |\n", tools[i], med[tools[i]] / med["floor"], med[tools[i]] * 1000
    }' start.txt
else
  echo "Start-up: hyperfine is not installed; skipped."
fi
# Wall times of a millisecond swing with the machine; instructions (the
# dynamic loader's included) and page faults do not.
if have valgrind && [ -x /usr/bin/time ]; then
  head -c 100 in4.bin > in100.bin
  echo
  echo "Start-up cost on the 100-byte file: instructions (callgrind) and minor page faults."
  echo
  echo "| tool | instructions | / floor | page faults |"
  echo "|---|---|---|---|"
  floor_instructions=
  for entry in "floor|$floor in100.bin" "tavlorn|$tool -nl in100.bin" "xxd|xxd in100.bin" \
               "od|od -A x -t x1z -v in100.bin" "hexdump|hexdump -C -v in100.bin"; do
    name=${entry%%|*} command=${entry#*|}
    have "${command%% *}" || continue
    count=$(valgrind --tool=callgrind --callgrind-out-file=cg.out $command 2>&1 >/dev/null \
              | awk '/refs/ { gsub(/,/, "", $NF); print $NF }')
    faults=$(/usr/bin/time -f %R $command 2>&1 >/dev/null | tail -1)
    [ -n "$floor_instructions" ] || floor_instructions=$count
    awk -v n="$name" -v c="$count" -v f="$floor_instructions" -v p="$faults" \
      'BEGIN { printf "| %s | %d | %.2f | %s |\n", n, c, c / f, p }'
  done
fi

if have strace; then
  strace -f -e trace=read,write -o trace.txt "$tool" -nl in4.bin >/dev/null
  lines=$(( (4 << 20) / 16 ))
  writes=$(grep -c '^[0-9]* *write(1,' trace.txt || true)
  reads=$(grep -E '^[0-9]* *read\(3, ' trace.txt | grep -vc ', 832)' || true)
  echo
  echo "strace on 4 MiB: $writes writes for $lines lines; $reads input reads (64 KiB each)."
fi
