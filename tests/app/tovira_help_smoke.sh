#!/usr/bin/env bash
# The help window of the real program under a virtual X server: F1 in the
# main window shows the main window's page; F1 in a modal dialog (object
# order, Ctrl+R) brings the help window to the front and it takes keys while
# the dialog is open (Tab, Return follows the page's link to the index);
# closing the main window closes the help window and ends the program.
# Usage (inside xvfb-run): tovira_help_smoke.sh <tovira> <plan.pic>
set -euo pipefail

tovira=$1
plan=$2
source "$(dirname "$0")/smoke_support.sh"
cp "$plan" "$work/gates.pic"

first_start "$work/gates.pic"

keys "$main" F1
window '^Main window$' >/dev/null || fail "F1 in the main window does not show the main window's page"

keys "$main" ctrl+r
order=$(window '^Change object order$') || fail "no object order dialog"
keys "$order" F1
help=$(window '^Object order$') || fail "F1 in the dialog shows no help window with its page"
[ "$(xdotool getwindowfocus -f)" = "$help" ] || fail "the help window is not in front of the dialog"
xdotool key --window "$help" --clearmodifiers Tab Return
window '^Tovira help$' >/dev/null || fail "the help window takes no keys while the dialog is open"
keys "$order" Escape

keys "$main" alt+F4
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=; break; }
    sleep 0.1
done
[ -z "$pid" ] || fail "the program keeps running after its main window closed"
echo "tovira help smoke run: ok"
