#!/usr/bin/env bash
# Starts the real program twice under a virtual X server with an empty
# settings folder. First start: the language dialog appears and is answered
# with English (Return on its default button), the main window shows the
# example plan, Alt+F4 closes it and the settings file holds the window keys
# and the language. Second start: no language dialog; the last project opens.
# Usage (inside xvfb-run): tovira_smoke.sh <tovira> <plan.pic>
set -euo pipefail

tovira=$1
plan=$2
source "$(dirname "$0")/smoke_support.sh"
cp "$plan" "$work/gates.pic"
settings=$XDG_CONFIG_HOME/Tovira.ini

# Waits for the program to end by itself.
ended() {
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=; return 0; }
        sleep 0.1
    done
    fail "tovira did not end after Alt+F4"
}

first_start "$work/gates.pic"
keys "$main" alt+F4
ended

grep -q '^\[WINDOWS\]' "$settings" || fail "no section Windows"
grep -q '^STARTMAXIMIZED=1' "$settings" || fail "the first start is not maximized"
grep -q '^WINDOWOPEN0=1' "$settings" || fail "page 0 not remembered as open"
grep -q '^LANG=2' "$settings" || fail "English not stored"
grep -q "^LASTFILE=$work/gates.pic" "$settings" || fail "last project not stored"

"$tovira" &
pid=$!
main=$(window "^Tovira - \[.*gates.pic\]$") || fail "the second start does not open the last project"
if xdotool search --onlyvisible --name '^Choose language$' >/dev/null; then
    fail "the language is asked again"
fi
keys "$main" alt+F4
ended

# Third start: a file name that is no valid UTF-8 (Latin-1 "é") opens too.
odd=$work/$'plan-\xe9.pic'
cp "$plan" "$odd"
"$tovira" "$odd" &
pid=$!
main=$(window '^Tovira - \[.*plan-.*\.pic\]$') || fail "a non-UTF-8 file name on the command line is not opened"
keys "$main" alt+F4
ended
grep -q '^LANG=2' "$settings" || fail "the settings file lost its keys"
echo "tovira smoke run: ok"
