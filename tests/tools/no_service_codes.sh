#!/bin/bash
# Fails when a program holds a service code in clear text, as 8-bit or as UTF-16 text.
# Usage: no_service_codes.sh PROGRAM
set -u
program=$1
found=0
for code in Plate_Opening Oper_Opening Prog_Opening Lan_Opening Sniff_Opening Lqjuong_Fiqipkv Root_Opening; do
    for encoding in s l; do
        count=$(strings -a -e "$encoding" "$program" | grep -c -F "$code")
        if [ "$count" -ne 0 ]; then
            echo "FAIL: $program holds $code ($count times, strings -e $encoding)" >&2
            found=1
        fi
    done
done
[ "$found" -eq 0 ] && echo "no service code in $program"
exit "$found"
