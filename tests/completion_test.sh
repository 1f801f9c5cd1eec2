#!/usr/bin/env bash
# Runs the bash completion function on a few command lines and checks what it
# offers.
set -u
source "$1"
source "$(dirname "$1")/tavlorn-patch.bash"
source "$(dirname "$1")/tavlorn-diff.bash"
source "$(dirname "$1")/tavlorn-find.bash"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
touch data.bin dance.txt other.bin
failed=0 checked=0

# expect "WORDS..." "REPLIES..." : the last word is the one being completed;
# the first word names the program.
expect() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  case ${COMP_WORDS[0]} in
    tavlorn-patch) _tavlorn_patch ;;
    tavlorn-diff) _tavlorn_diff ;;
    tavlorn-find) _tavlorn_find ;;
    *) _tavlorn ;;
  esac
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  local want
  want=$(printf '%s\n' $2 | sort | tr '\n' ' ')
  checked=$((checked + 1))
  if [[ $got != "$want" ]]; then
    echo "completing '$1': got '$got', want '$want'"
    failed=$((failed + 1))
  fi
}

set -f  # the replies hold "-?" and "/?", which must not glob
expect "tavlorn -" "-s -S -l -L -w -O -r -rSP -o -nc -nl -v -h -?"
expect "tavlorn /" "/s /S /l /L /w /O /r /rSP /o /nc /nl /v /h /?"
expect "tavlorn -n" "-nc -nl"
expect "tavlorn -nl -r" "-rSP"
expect "tavlorn -rS" "-rSP"
expect "tavlorn -rx" ""
expect "tavlorn -nl da" "data.bin dance.txt"
expect "tavlorn -w8 " "data.bin dance.txt other.bin"
expect "tavlorn -od" "-odata.bin -odance.txt"
expect "tavlorn /oo" "/oother.bin"
expect "tavlorn data.bin " ""
expect "tavlorn data.bin -" ""
expect "tavlorn-patch --c" "--check"
expect "tavlorn-patch -" "-R --reverse --check --dry-run --grow --new --hex-only --with-text --no-text-check -h --help --version --"
expect "tavlorn-patch --dry-run da" "data.bin dance.txt"
expect "tavlorn-patch -- -" ""
expect "tavlorn-diff --co" "--context= --color --color="
expect "tavlorn-diff --color=a" "--color=auto --color=always"
expect "tavlorn-diff -q ot" "other.bin"
expect "tavlorn-find --co" "--context= --count --color --color="
expect "tavlorn-find --color=n" "--color=never"
expect "tavlorn-find --te" "--text="
expect "tavlorn-find 4D5A da" "data.bin dance.txt"
set +f

echo "$((checked - failed)) passed, $failed failed"
[ $failed = 0 ]
