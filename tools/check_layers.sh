#!/usr/bin/env bash
# Checks the two rules of the source layers, reading the layers and their
# floors from the table in CONTRIBUTING.md:
#   - a file includes headers of its own layer and of lower floors only
#     (programs share the top floor and never include each other);
#   - below the program layer nothing ends the process, except the
#     platform's exitProcess, which is the one call that does;
#   - only a program's main and the program layer's ends of a run name the
#     process's channels (out, err, log); the rest write to the channel they
#     are given.
# Run from anywhere: tools/check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Table rows: | `src/NAME/` | FLOOR | holds | may include |
declare -A floor
while IFS='|' read -r _ layer level _; do
  name=$(sed -E 's/.*`src\/([a-z_]+)\/`.*/\1/' <<<"$layer")
  floor[$name]=$(tr -d ' ' <<<"$level")
done < <(grep -E '^\| `src/[a-z_]+/` \| [0-9]+ \|' CONTRIBUTING.md)
[ ${#floor[@]} -gt 0 ] || { echo "no table of layers in CONTRIBUTING.md"; exit 1; }

status=0
for dir in src/*/; do
  layer=$(basename "$dir")
  [ -n "${floor[$layer]:-}" ] || { echo "$dir: not in the table of layers"; status=1; continue; }
done

program_floor=${floor[program]}
while IFS= read -r -d '' file; do
  layer=$(cut -d/ -f2 <<<"$file")
  own=${floor[$layer]:-}
  [ -n "$own" ] || continue
  while IFS=: read -r line target; do
    [ -n "${floor[$target]:-}" ] || continue
    if [ "$target" != "$layer" ] && [ "${floor[$target]}" -ge "$own" ]; then
      echo "$file:$line: includes $target/, which is not below $layer/"
      status=1
    fi
  done < <(grep -nE '^#include "[a-z_]+/' "$file" | sed -E 's/^([0-9]+):#include "([a-z_]+)\/.*/\1:\2/')
  if [ "$own" -lt "$program_floor" ]; then
    if grep -nE '\b(exit|_exit|_Exit|abort|quick_exit|endRun|endProgram|endProgramChecked)\s*\(' "$file" \
        | grep -v 'exitProcess'; then
      echo "$file: ends the process below the program layer"
      status=1
    fi
  fi
  case "$file" in
    src/*/main.cpp|src/io/channels.*|src/program/companion.cpp|src/program/program_end.cpp) ;;
    *)
      # Files that see the channels; elsewhere `out` is any local name.
      if grep -q '#include "io/channels.h"' "$file" &&
          grep -nE '(\(|, )(out|err|log)(\)|,)|&(out|err|log)\b' "$file"; then
        echo "$file: names a channel of the process; take the channel as a parameter"
        status=1
      fi ;;
  esac
done < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) -print0)

[ "$status" -eq 0 ] && echo "layers: ${#floor[@]} layers, includes point down, only the tops end the run and name the channels"
exit "$status"
