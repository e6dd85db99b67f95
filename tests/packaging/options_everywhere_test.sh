#!/usr/bin/env bash
# Every option that `galerie-cli --help` lists is described in the manual page and
# offered by the bash completion, and the completion offers the right kind of word after
# each option. Usage: options_everywhere_test.sh GALERIE_CLI MANUAL_PAGE COMPLETION
set -euo pipefail
cli=$(realpath "$1") page=$(realpath "$2") completion=$(realpath "$3")
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# The program keeps out of the user's home and cache.
isolated=$(mktemp -d)
trap 'rm -rf "$isolated"' EXIT
export HOME="$isolated/home" XDG_CACHE_HOME="$isolated/cache"
mkdir "$HOME"

# The option lines of --help: "-o, --output SLOŽKA   text"; the names end where two
# blanks begin, and a name may be followed by what it takes.
options=$("$cli" --help | grep -E '^ +-' | sed -E 's/^ +//; s/ {2,}.*//' | tr ',' '\n' | awk '{ print $1 }')
[ "$(wc -l <<<"$options")" -ge 20 ] || fail "too few options read from --help: $options"

for option in $options; do
  grep -qF -- "${option//-/\\-}" "$page" || fail "$option is missing from $(basename "$page"); describe it there"
done

completion_file=/usr/share/bash-completion/bash_completion
if [ ! -f "$completion_file" ]; then
  echo "bash-completion is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir" "$isolated"' EXIT
mkdir "$dir/sub"
touch "$dir/a.jpg" "$dir/B.JPEG" "$dir/notes.txt"

# Prints what completing the last word offers, one per line, sorted.
offers() {
  (cd "$dir" && bash -c '
    source "$1"; source "$2"; shift 2
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _galerie_cli "$1" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]:-}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$completion_file" "$completion" "$cli" "$@" | sed 's|/$||' | sort)
}
expect() {  # expected words (space separated), then the command line's words
  local expected=$1; shift
  local got
  got=$(offers "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "completing '$*' offers '$got', not '$expected'"
}

offered=$(offers -)
for option in $options; do
  grep -qx -- "$option" <<<"$offered" || fail "the completion does not offer $option"
done
expect "--version" --vers
expect "sub" -o ""
expect "sub" --output=""
expect "B.JPEG a.jpg exif sub" ""  # the first word may be the exif command
expect "B.JPEG a.jpg sub" -q ""
expect "B.JPEG a.jpg notes.txt sub" --list ""
expect "B.JPEG a.jpg notes.txt sub" exif ""
expect "" --visibility ""
# Page themes: the built-in one and those beside the program (a build copies them there).
themes="classic"
for folder in "$(dirname "$cli")"/../share/galerie/themes/*/; do
  [ -d "$folder" ] && themes+=" $(basename "$folder")"
done
expect "$themes" --theme ""
exit $status
