#!/bin/bash
# Flashes t530-virtual-mcu with Debian's stm32flash: two different images in a
# row (the second only verifies if the sectors were really erased), a read-back,
# and the flash image the program writes on exit.
# Usage: stm32flash_roundtrip.sh PATH-TO-t530-virtual-mcu
set -u

program=$1
size=41000 # crosses two sector boundaries; not a multiple of stm32flash's 256-byte blocks
work=$(mktemp -d)
server=

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/stm32flash.log" ] && tail -n 20 "$work/stm32flash.log" >&2
    echo "files kept in $work" >&2
    exit 1
}

# Never leave the program running, whatever stops the script.
trap '[ -n "$server" ] && kill "$server" 2>/dev/null' EXIT

flash() {
    timeout 60 stm32flash -b 115200 -m 8n1 "$@" "$port" >"$work/stm32flash.log" 2>&1 ||
        fail "stm32flash $* exited with $?"
}

command -v stm32flash >/dev/null || fail "stm32flash is not installed (scripts/setup installs it)"

"$program" --image "$work/flash.bin" >"$work/port" 2>"$work/program.err" &
server=$!
for _ in $(seq 50); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
port=$(head -n 1 "$work/port")
[ -c "$port" ] || fail "t530-virtual-mcu printed no pseudo-terminal: $(cat "$work/program.err")"

head -c $size /dev/urandom >"$work/first.bin"
head -c $size /dev/urandom >"$work/second.bin"
flash -w "$work/first.bin" -v
flash -w "$work/second.bin" -v
flash -r "$work/readback.bin" -S 0x08000000:$size
cmp "$work/second.bin" "$work/readback.bin" || fail "read-back differs from the written image"

kill -TERM "$server"
wait "$server" || fail "t530-virtual-mcu exited with $?: $(cat "$work/program.err")"
server=
[ "$(stat -c %s "$work/flash.bin")" -eq $((1024 * 1024)) ] || fail "flash image is not 1 MB"
cmp -n $size "$work/second.bin" "$work/flash.bin" || fail "flash image does not start with the written image"
[ "$(tail -c +$((size + 1)) "$work/flash.bin" | tr -d '\377' | wc -c)" -eq 0 ] ||
    fail "flash past the image is not erased"

rm -rf "$work"
echo "stm32flash wrote, verified and read back $size bytes"
