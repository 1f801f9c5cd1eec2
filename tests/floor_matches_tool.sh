#!/usr/bin/env bash
# The benchmark's floor program must write exactly what tavlorn writes with
# the default settings, or the comparison with it means nothing.
set -euo pipefail
tool=$1 floor=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failed=0
for size in 0 1 15 16 17 20 256 1000 100003; do
  head -c "$size" /dev/urandom > in.bin
  if ! cmp -s <("$tool" -nl in.bin) <("$floor" in.bin); then
    echo "floor differs from tavlorn on $size bytes"
    failed=1
  fi
done
[ $failed = 0 ] && echo "floor matches tavlorn on 9 inputs"
exit $failed
