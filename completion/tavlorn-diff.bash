# bash completion for tavlorn-diff                         -*- shell-script -*-
#
# Its options before "--", the values of --color, then the two file names.
# bash cuts "--color=al" at the "=" (it is in COMP_WORDBREAKS) into the words
# "--color", "=" and "al", and replaces only the last: the values are offered
# alone then, and as "--color=always" where the word stays whole.

_tavlorn_diff() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i ended=0
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && ended=1
  done
  if ((!ended)); then
    local named= glued= value=$cur
    if [[ $cur == = ]]; then
      named=$prev value=
    elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then
      named=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
      named=${cur%%=*} glued=${cur%%=*}= value=${cur#*=}
    fi
    if [[ $named == --* ]]; then
      # The value of a long option: only --color's and --progress's are
      # known.
      if [[ $named == --color || $named == --progress ]]; then
        local when
        for when in auto always never; do
          [[ $when == "$value"* ]] && COMPREPLY+=("$glued$when")
        done
      fi
      return 0
    fi
    case $prev in
      -w | --width | -C | --context) return 0 ;;  # a number comes next
    esac
  fi
  if ((!ended)) && [[ $cur == -* ]]; then
    local option
    for option in -w --width= -C --context= -q --brief --color --color= \
      --progress= -h --help --version --; do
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
