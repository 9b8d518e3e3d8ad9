#!/usr/bin/env bash
# A new user's first PIC18 program, with the keyboard under a virtual X
# server: English at the first start, Ctrl+N keeps the offered project name,
# Settings -> Microcontroller... picks PIC18F4520 by typing its name and
# Return (the dialog stays open), the clock typed as "abc" becomes 4 MHz on
# OK, then F10 must leave a HEX file and an empty error file.
# Usage (inside xvfb-run): tovira_device_smoke.sh <tovira>
set -euo pipefail

tovira=$1
source "$(dirname "$0")/smoke_support.sh"

"$tovira" &
pid=$!
dialog=$(window '^Choose language$') || fail "no language dialog at the first start"
keys "$dialog" Return
main=$(window '^Tovira') || fail "no main window"
sleep 3 # the splash closes itself

keys "$main" ctrl+n
new=$(window '^New project$') || fail "no new-project dialog"
keys "$new" Return
main=$(window '^Tovira - \[.*Noname.pic\]$') || fail "the new project is not open"

keys "$main" alt+s Return
pic=$(window '^Processor-settings$') || fail "Settings -> Microcontroller... shows no processor dialog"
xdotool windowfocus --sync "$pic"
xdotool type --delay 50 "PIC18F4520"
keys "$pic" Return
sleep 1
xdotool search --onlyvisible --name '^Processor-settings$' >/dev/null || fail "Return in the device list closed the dialog"
# The clock field is next; a clock that is no frequency becomes 4 MHz, OK
# closes the dialog, and the message goes to the messages window only.
keys "$pic" Tab ctrl+a
xdotool type --delay 50 "abc"
keys "$pic" Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Processor-settings$' >/dev/null || break
    sleep 0.1
done
! xdotool search --onlyvisible --name '^Processor-settings$' >/dev/null || fail "OK with the clock \"abc\" left the dialog open"
! xdotool search --onlyvisible --name '^Error 11$' >/dev/null || fail "message 11 was shown in a box as well as in the messages window"

keys "$main" F10
hex=
for _ in $(seq 150); do
    hex=$(find "$work" -name 'Noname.hex' | head -1)
    [ -n "$hex" ] && break
    sleep 0.2
done
[ -n "$hex" ] || fail "F10 left no HEX file"
stem=${hex%.hex}
grep -q 'PROCESSOR 18F4520' "$stem.asm" || fail "the source is not for the PIC18F4520"
[ ! -s "$stem.err" ] || fail "the assembler reported: $(cat "$stem.err")"
echo "tovira device smoke run: ok"
