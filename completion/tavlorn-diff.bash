# bash completion for tavlorn-diff                         -*- shell-script -*-
#
# Its options before "--", the values of --color, then the two file names.

_tavlorn_diff() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local i ended=0
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && ended=1
  done
  if ((!ended)) && [[ $cur == --color=* ]]; then
    local when
    for when in auto always never; do
      [[ --color=$when == "$cur"* ]] && COMPREPLY+=("--color=$when")
    done
    return 0
  fi
  if ((!ended)) && [[ $cur == -* ]]; then
    local option
    for option in -w --width= -C --context= -q --brief --color --color= \
      -h --help --version --; do
      [[ $option == "$cur"* ]] && COMPREPLY+=("$option")
    done
    [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  local name
  while IFS= read -r name; do
    COMPREPLY+=("$name")
  done < <(compgen -f -- "$cur")
  compopt -o filenames 2>/dev/null
  return 0
}

complete -F _tavlorn_diff tavlorn-diff
