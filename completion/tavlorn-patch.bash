# bash completion for tavlorn-patch                        -*- shell-script -*-
#
# Its options before "--", the values of --progress, then file names: FILE
# and the DUMP. bash cuts "--progress=al" at the "=" into the words
# "--progress", "=" and "al", and replaces only the last: the values are
# offered alone then, and as "--progress=always" where the word stays whole.

_tavlorn_patch() {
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
    if [[ $named == --progress ]]; then
      local when
      for when in auto always never; do
        [[ $when == "$value"* ]] && COMPREPLY+=("$glued$when")
      done
      return 0
    fi
  fi
  if ((!ended)) && [[ $cur == -* ]]; then
    local option
    for option in -R --reverse --check --dry-run --grow --new --hex-only \
      --with-text --no-text-check --recover --progress= -h --help --version \
      --; do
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

complete -F _tavlorn_patch tavlorn-patch
