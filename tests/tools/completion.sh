#!/usr/bin/env bash
# t530ctl's bash completion completes the keys of a configuration file's settings for get and set.
# Usage: completion.sh T530CTL COMPLETION-FILE BASH-COMPLETION
set -euo pipefail
program=$1
completion=$2
library=$3

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
ln -s "$program" "$dir/bin/t530ctl"
export PATH="$dir/bin:$PATH"
cd "$dir"
t530ctl new --model LT -o lt.mcd 2>/dev/null

set +eu
source "$library"
source "$completion"
set -eu
# Outside a real completion compopt has nothing to set.
compopt() { :; }

# What completing the last word of a command line offers, one per line, sorted.
offered() {
    COMP_LINE="t530ctl $*"
    COMP_POINT=${#COMP_LINE}
    read -r -a COMP_WORDS <<<"$COMP_LINE"
    if [[ $COMP_LINE == *" " ]]; then
        COMP_WORDS+=("")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _t530ctl
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local got=$1 wanted=$2
    if [[ $got != "$wanted" ]]; then
        printf 'offered:\n%s\nwanted:\n%s\n' "$got" "$wanted" >&2
        exit 1
    fi
}

expect "$(offered get lt.mcd ip_channel.3.re)" $'ip_channel.3.remote_ip\nip_channel.3.remote_port'
expect "$(offered set lt.mcd radio.1.vol)" $'radio.1.volume=\nradio.1.volume_control='
expect "$(offered --virtual set lt.mcd ip_channel.1.port=3 decoder.8.l)" 'decoder.8.length_ms='
expect "$(offered set lt.mcd ip_channel.3.port=30)" ''
expect "$(offered ex)" $'export'
echo "keys completed for get and set"
