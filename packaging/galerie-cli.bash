# bash completion for galerie-cli. The options and what each takes come from the
# program's own --help, so an option added there is offered here too.

# Prints "name argument" for each option --help lists (argument empty for a flag),
# e.g. "-o SLOŽKA", "--output SLOŽKA", "--dates ".
_galerie_cli_options()
{
    "$1" --help 2>/dev/null | awk '
        /^ +-/ {
            sub(/^ +/, "")
            split($0, columns, /   */)          # the names end where two spaces begin
            n = split(columns[1], names, /, /)
            argument = ""
            if (split(names[n], last, / /) > 1) { names[n] = last[1]; argument = last[2] }
            for (i = 1; i <= n; i++) print names[i] " " argument
        }'
}

# Offers the page themes: the built-in classic and the theme folders beside the program.
_galerie_cli_themes()
{
    local program themes=classic folder
    program=$(type -P "$1") || return
    for folder in "${program%/*}"/../share/galerie/themes/*/; do
        [[ -d $folder ]] && folder=${folder%/} && themes+=" ${folder##*/}"
    done
    COMPREPLY=($(compgen -W "$themes" -- "$cur"))
}

_galerie_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    if [[ ${words[1]} == exif ]]; then
        ((cword > 1)) && _filedir
        return
    fi

    local options argument
    options=$(_galerie_cli_options "${words[0]}")
    if [[ $prev == -* ]]; then
        argument=$(awk -v name="$prev" '$1 == name { print $2; exit }' <<<"$options")
        case $argument in
            SLOŽKA) _filedir -d; return ;;
            SOUBOR) _filedir; return ;;
            MOTIV) _galerie_cli_themes "${words[0]}"; return ;;
            *'|'*) COMPREPLY=($(compgen -W "${argument//|/ }" -- "$cur")); return ;;
            ?*) return ;;  # a number, text or colour: nothing to offer
        esac
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(awk '{ print $1 }' <<<"$options")" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    ((cword == 1)) && COMPREPLY=($(compgen -W exif -- "$cur"))
    _filedir '@(jpg|jpeg|jpe|jfif|JPG|JPEG|JPE|JFIF)'
}
complete -F _galerie_cli galerie-cli
