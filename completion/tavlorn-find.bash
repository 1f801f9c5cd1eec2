# bash completion for tavlorn-find                         -*- shell-script -*-
#
# Its options before "--", the values of --color, then the pattern and the
# file names.

_tavlorn_find() {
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
    for option in -e --pattern= -t --text= -i --ignore-case -w --width= \
      -C --context= --offsets -c --count -m --max-count= -q --quiet \
      --from= --to= --color --color= -h --help --version --; do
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

complete -F _tavlorn_find tavlorn-find
