#!/usr/bin/env bash
# One main window holds one configuration: a second file on the command line is refused, with a message
# and a failing status, before any window opens.
set -uo pipefail
terminal=$1
output=$(QT_QPA_PLATFORM=offscreen "$terminal" --virtual first.mcd second.mcd 2>&1)
status=$?
if [ "$status" -ne 1 ]; then
  echo "status $status, not 1: $output"
  exit 1
fi
grep -qx "t530-terminal: one configuration file at a time, not 2; none was opened" <<<"$output" || {
  echo "unexpected message: $output"
  exit 1
}
