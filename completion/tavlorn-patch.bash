# bash completion for tavlorn-patch                        -*- shell-script -*-
#
# Its options before "--", then file names: FILE and the DUMP.

_tavlorn_patch() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local i ended=0
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && ended=1
  done
  if ((!ended)) && [[ $cur == -* ]]; then
    local option
    for option in -R --reverse --check --dry-run --grow --new --hex-only \
      --with-text --no-text-check -h --help --version --; do
      [[ $option == "$cur"* ]] && COMPREPLY+=("$option")
    done
    return 0
  fi
  local name
  while IFS= read -r name; do
    COMPREPLY+=("$name")
  done < <(compgen -f -- "$cur")
  compopt -o filenames 2>/dev/null
  return 0
}

complete -F _tavlorn_patch tavlorn-patch
