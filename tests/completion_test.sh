#!/usr/bin/env bash
# Runs the completion functions on a few command lines and checks what they
# offer: bash's on every row, zsh's (_tavlorn*, beside the bash files) on the
# zsh rows where zsh is installed. The build folder holds all eight, the
# companions' made from their option tables.
#
#   tests/completion_test.sh BUILD/completion/tavlorn.bash
set -u
completion=$(cd "$(dirname "$1")" && pwd)
source "$1"
source "$completion/tavlorn-patch.bash"
source "$completion/tavlorn-diff.bash"
source "$completion/tavlorn-find.bash"
source "$completion/tavlorn-edit.bash"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/files" "$dir/zsh"
cd "$dir/files"
touch data.bin dance.txt other.bin
failed=0 checked=0

# check WHAT GOT WANT: counts the row, says what differs.
check() {
  local got want
  got=$(printf '%s\n' $2 | sort -u | tr '\n' ' ')
  want=$(printf '%s\n' $3 | sort -u | tr '\n' ' ')
  checked=$((checked + 1))
  if [[ $got != "$want" ]]; then
    echo "$1: got '$got', want '$want'"
    failed=$((failed + 1))
  fi
}

# expect "WORDS..." "REPLIES..." : the last word is the one being completed;
# the first word names the program. bash also cuts the words at the
# characters of COMP_WORDBREAKS, each run of them a word of its own
# ("--color=a" is "--color", "=", "a"); of those, the rows hold "=" and ":",
# which `breaks` lists (empty: the words stay whole, as where a user took
# "=" out of COMP_WORDBREAKS).
breaks='=:'
expect() {
  local word rest
  COMP_WORDS=()
  for word in $1; do
    while [[ -n $breaks && $word =~ ^([^$breaks]*)([$breaks]+)(.*)$ ]]; do
      [[ -n ${BASH_REMATCH[1]} ]] && COMP_WORDS+=("${BASH_REMATCH[1]}")
      COMP_WORDS+=("${BASH_REMATCH[2]}")
      word=${BASH_REMATCH[3]}
    done
    [[ -n $word ]] && COMP_WORDS+=("$word")
  done
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  case ${COMP_WORDS[0]} in
    tavlorn-patch) _tavlorn_patch ;;
    tavlorn-diff) _tavlorn_diff ;;
    tavlorn-find) _tavlorn_find ;;
    tavlorn-edit) _tavlorn_edit ;;
    *) _tavlorn ;;
  esac
  check "bash completing '$1'" "${COMPREPLY[*]}" "$2"
}

# zexpect "LINE" "MATCHES..." : a row for zsh, run at the end. A match holds
# the part of the word that completion put in front of it (--color=auto).
zlines=() zwants=()
zexpect() {
  zlines+=("$1")
  zwants+=("$2")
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
expect "tavlorn-patch -" "-R --reverse --relocate --check --dry-run --grow --new --hex-only --with-text --no-text-check --recover --progress= -h --help --version --"
expect "tavlorn-patch --progress=n" "never"
breaks= expect "tavlorn-patch --progress=a" "--progress=auto --progress=always"
expect "tavlorn-patch --re" "--reverse --relocate --recover"
expect "tavlorn-patch --dry-run da" "data.bin dance.txt"
expect "tavlorn-patch -- -" ""
expect "tavlorn-patch --check=" ""
expect "tavlorn-patch --progress " "auto always never"
expect "tavlorn-diff --co" "--context= --color --color="
expect "tavlorn-diff --color=" "auto always never"
expect "tavlorn-diff --color=a" "auto always"
expect "tavlorn-diff --pr" "--progress="
expect "tavlorn-diff --progress=" "auto always never"
breaks= expect "tavlorn-diff --color=a" "--color=auto --color=always"
expect "tavlorn-diff -C " ""
expect "tavlorn-diff -q ot" "other.bin"
expect "tavlorn-diff --progress n" "never"
expect "tavlorn-diff --color ot" "other.bin"
expect "tavlorn-find --co" "--context= --count --color --color="
expect "tavlorn-find --color=n" "never"
expect "tavlorn-find --progress=al" "always"
breaks= expect "tavlorn-find --color=n" "--color=never"
expect "tavlorn-find --te" "--text="
expect "tavlorn-find --text=d" ""
expect "tavlorn-find -t " ""
expect "tavlorn-find 4D5A da" "data.bin dance.txt"
expect "tavlorn-edit --re" "--read-only"
expect "tavlorn-edit -w " ""
expect "tavlorn-edit -r ot" "other.bin"

zexpect "tavlorn /" "/s /S /l /L /w /O /r /rSP /o /nc /nl /v /h /?"
zexpect "tavlorn /n" "/nc /nl"
zexpect "tavlorn-patch --re" "--reverse --relocate --recover"
zexpect "tavlorn-patch --progress=" "--progress=auto --progress=always --progress=never"
zexpect "tavlorn-diff --progress=n" "--progress=never"
zexpect "tavlorn-find -t foo da" "data.bin dance.txt"
zexpect "tavlorn-find -e 4D5A -e 4C01 " "data.bin dance.txt other.bin"
zexpect "tavlorn-find --text=foo da" "data.bin dance.txt"
zexpect "tavlorn-edit --r" "--read-only"
set +f

# The zsh rows, typed into one interactive zsh on a pseudo-terminal: its
# compadd, wrapped, writes each row's matches to a file of their own.
if ! command -v zsh >/dev/null; then
  echo "zsh is not installed: ${#zlines[@]} zsh rows not run"
elif [ ${#zlines[@]} -gt 0 ]; then
  zsh -f /dev/stdin "$completion" "$dir/zsh" "${zlines[@]}" <<'ZSH' \
    || { echo "the zsh rows did not all run"; failed=$((failed + 1)); }
zmodload zsh/zpty || exit 1
completion=$1 out=$2
shift 2
zpty shell zsh -f -i
# Wait until the shell has written the file $1.
written() {
  integer n
  for (( n = 0; n < 3000; n++ )); do
    [[ -e $1 ]] && return 0
    zpty -r -t shell chunk
    sleep 0.01
  done
  return 1
}
zpty -w shell "PS1=''; unsetopt autolist; fpath=(${(q)completion} \$fpath)"
zpty -w shell 'autoload -Uz compinit && compinit -u -D'
# A call with -O, -A or -D only sorts words out for the completer that makes
# it; the others add matches, which -A lists as the line would hold them.
zpty -w shell 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a got
  builtin compadd -A got "$@"
  (( $#got )) && print -rl -- "$IPREFIX"${^got} >> $matches
  builtin compadd "$@"
}'
# Tab completes, then says it has: a line typed on before that would be
# type-ahead, which completion may give way to under load.
zpty -w shell 'finish-complete() { zle complete-word; print > $matches.finished; }'
zpty -w shell 'zle -N finish-complete; bindkey "^I" finish-complete'
zpty -w shell "print > ${(q)out}/ready"
written $out/ready || { print "zsh did not start"; exit 1; }
integer i
for (( i = 1; i <= $#; i++ )); do
  zpty -w shell "matches=${(q)out}/$i; : > \$matches"
  zpty -w -n shell "${argv[i]}"$'\t'
  written $out/$i.finished || { print "zsh did not complete '${argv[i]}'"; exit 1; }
  zpty -w shell $'\C-u'"print > ${(q)out}/$i.done"
  written $out/$i.done || { print "zsh hung on '${argv[i]}'"; exit 1; }
done
zpty -d shell
ZSH
  set -f
  for i in "${!zlines[@]}"; do
    got=
    [ -f "$dir/zsh/$((i + 1))" ] && got=$(cat "$dir/zsh/$((i + 1))")
    check "zsh completing '${zlines[i]}'" "$got" "${zwants[i]}"
  done
  set +f
fi

echo "$((checked - failed)) passed, $failed failed"
[ $failed = 0 ]
