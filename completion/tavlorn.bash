# bash completion for tavlorn                              -*- shell-script -*-
#
# Options start with "-" or "/" and carry their values glued on (-s1F0), so a
# word is completed as a whole: the option letters, the SP keyword of -r, a
# file name behind -o, and file names for the one file to dump. Nothing
# follows the file.

_tavlorn() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local i
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -* | /*) ;;
      *) return 0 ;;
    esac
  done

  local prefix=${cur:0:1}
  case $cur in
    -r* | /r*)
      [[ ${prefix}rSP == "$cur"* ]] && COMPREPLY=("${prefix}rSP")
      ;;
    -o* | /o*)
      local name
      while IFS= read -r name; do
        COMPREPLY+=("${cur:0:2}$name")
      done < <(compgen -f -- "${cur:2}")
      compopt -o nospace 2>/dev/null
      ;;
    -* | /*)
      local option
      for option in s S l L w O r rSP o nc nl v h '?'; do
        [[ $prefix$option == "$cur"* ]] && COMPREPLY+=("$prefix$option")
      done
      # An option with a value wants it right behind the letter.
      if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == [-/][sSlLwOro] ]]; then
        compopt -o nospace 2>/dev/null
      fi
      ;;
    *)
      local name
      while IFS= read -r name; do
        COMPREPLY+=("$name")
      done < <(compgen -f -- "$cur")
      compopt -o filenames 2>/dev/null
      ;;
  esac
  return 0
}

complete -F _tavlorn tavlorn
