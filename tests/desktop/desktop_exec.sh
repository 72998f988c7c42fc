# shellcheck shell=bash
# Sourced by the tests: how a file manager turns a desktop entry's Exec key and the selected
# files into the commands it runs, by freedesktop's Desktop Entry rules for the Exec key: string
# escapes, then quoting, then field codes.
#   desktop_entry_value FILE KEY   the value of KEY in the [Desktop Entry] group
#   desktop_exec_commands FILE PATH...
#                                  sets the array exec_commands: one command per element, its
#                                  arguments quoted for eval; returns 1 on an Exec value that
#                                  breaks the rules

desktop_entry_value() {
    awk -v key="$2" '
        /^\[/ { in_group = ($0 == "[Desktop Entry]") }
        in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

# The escapes of a string value: \s, \n, \t, \r and \\. They come off before the quoting
# rules apply, so a backslash inside a quoted argument is written \\\\ in the file.
unescape_string_value() {
    local value=$1 plain="" i character
    for ((i = 0; i < ${#value}; i++)); do
        character=${value:i:1}
        if [[ $character == '\' && $((i + 1)) -lt ${#value} ]]; then
            i=$((i + 1))
            case ${value:i:1} in
            s) plain+=' ' ;;
            n) plain+=$'\n' ;;
            t) plain+=$'\t' ;;
            r) plain+=$'\r' ;;
            \\) plain+='\' ;;
            *) plain+="\\${value:i:1}" ;;
            esac
        else
            plain+=$character
        fi
    done
    printf '%s' "$plain"
}

# Splits the command line at blanks outside double quotes; inside them a backslash makes the
# next character ordinary. Sets exec_words and, per word, exec_word_quoted (1 when quoted).
split_exec_words() {
    local line=$1 word="" in_word=0 in_quotes=0 quoted=0 i character
    exec_words=()
    exec_word_quoted=()
    for ((i = 0; i < ${#line}; i++)); do
        character=${line:i:1}
        if ((in_quotes)); then
            if [[ $character == '\' ]]; then
                i=$((i + 1))
                word+=${line:i:1}
            elif [[ $character == '"' ]]; then
                in_quotes=0
            else
                word+=$character
            fi
        elif [[ $character == ' ' ]]; then
            if ((in_word)); then
                exec_words+=("$word")
                exec_word_quoted+=("$quoted")
            fi
            word="" in_word=0 quoted=0
        elif [[ $character == '"' ]]; then
            in_quotes=1 in_word=1 quoted=1
        else
            word+=$character
            in_word=1
        fi
    done
    ((in_quotes)) && return 1
    if ((in_word)); then
        exec_words+=("$word")
        exec_word_quoted+=("$quoted")
    fi
}

# One command for the file `single` (the value of %f and %u; empty for none), with `files` for
# %F and %U. Field codes are expanded in unquoted words only.
expand_exec_words() {
    local entry=$1 single=$2
    shift 2
    local command=() index word expanded i code
    for index in "${!exec_words[@]}"; do
        word=${exec_words[index]}
        if ((exec_word_quoted[index])); then
            command+=("$word")
            continue
        fi
        case $word in
        %F | %U)
            command+=("$@")
            continue
            ;;
        %i)
            local icon
            icon=$(desktop_entry_value "$entry" Icon)
            [[ -n $icon ]] && command+=(--icon "$icon")
            continue
            ;;
        esac
        expanded="" i=0
        while ((i < ${#word})); do
            if [[ ${word:i:1} == % ]]; then
                code=${word:i+1:1}
                i=$((i + 2))
                case $code in
                f | u) expanded+=$single ;;
                c) expanded+=$(desktop_entry_value "$entry" Name) ;;
                k) expanded+=$entry ;;
                %) expanded+=% ;;
                d | D | n | N | v | m) ;; # deprecated: removed
                *) return 1 ;;
                esac
            else
                expanded+=${word:i:1}
                i=$((i + 1))
            fi
        done
        # A word that was only a field code for nothing (%f without a file) goes away.
        [[ -z $expanded && $word == %? ]] || command+=("$expanded")
    done
    exec_commands+=("$(printf '%q ' "${command[@]}")")
}

takes_one_file() {
    local index word
    for index in "${!exec_words[@]}"; do
        word=${exec_words[index]//%%/}
        ((exec_word_quoted[index] == 0)) && [[ $word == *%[fu]* ]] && return 0
    done
    return 1
}

desktop_exec_commands() {
    local entry=$1
    shift
    local exec_value
    exec_value=$(desktop_entry_value "$entry" Exec)
    exec_commands=()
    split_exec_words "$(unescape_string_value "$exec_value")" || return 1
    # %f and %u take one file: a program that takes one is run once per file.
    if takes_one_file && (($# > 1)); then
        local file
        for file in "$@"; do
            expand_exec_words "$entry" "$file" "$@" || return 1
        done
    else
        expand_exec_words "$entry" "${1:-}" "$@" || return 1
    fi
}
