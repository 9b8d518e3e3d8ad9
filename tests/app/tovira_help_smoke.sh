#!/usr/bin/env bash
# The help window of the real program under a virtual X server with a window
# manager. Opened first from a block's dialog (right click on the AND gate)
# and from the processor dialog it comes up framed, wholly within the work
# area and focused; Escape closes it and leaves the dialog open, and so does
# its close button. F1 in the main window shows the main window's page; F1 in
# a modal dialog (object order, Ctrl+R) brings the help window to the front
# and it takes keys while the dialog is open (Tab, Return follows the page's
# link to the index). Closing the main window closes the help window and
# ends the program.
# Usage (inside xvfb-run, under with_openbox.sh): tovira_help_smoke.sh <tovira> <plan.pic>
set -euo pipefail

tovira=$1
plan=$2
source "$(dirname "$0")/smoke_support.sh"
cp "$plan" "$work/gates.pic"

first_start "$work/gates.pic"

# The inside of window $1 on the screen as "left top width height".
inside_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}

# The frame of window $1 as "left top right bottom", from the window
# manager's frame extents around the inside.
frame_of() {
    local X Y WIDTH HEIGHT extents
    read -r X Y WIDTH HEIGHT <<<"$(inside_of "$1")"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    [ -n "$extents" ] || fail "help window $1 has no frame"
    read -r l r t b <<<"$extents"
    [ "$t" -gt 0 ] || fail "help window $1 has no title bar"
    echo $((X - l)) $((Y - t)) $((X + WIDTH + r)) $((Y + HEIGHT + b))
}

# F1 in dialog $1: the help window is framed, within the work area and
# focused; prints its id.
help_from() {
    local help
    keys "$1" F1
    help=$(window '^(Tovira help|Processor settings)$') || fail "F1 in dialog $1 shows no help window"
    read -r left top right bottom <<<"$(frame_of "$help")"
    read -r _ _ areaW areaH _ <<<"$(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ,)"
    [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$areaW" ] && [ "$bottom" -le "$areaH" ] \
        || fail "the help window's frame $left,$top-$right,$bottom is not within the work area ${areaW}x$areaH"
    [ "$(xdotool getwindowfocus -f)" = "$help" ] || fail "the help window is not in front of dialog $1"
    echo "$help"
}

gone() {
    for _ in $(seq 50); do
        xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
        sleep 0.1
    done
    return 1
}

# A block's dialog: right click on the AND gate of page 1.
read -r mainX mainY _ <<<"$(inside_of "$main")"
xdotool mousemove --sync $((mainX + 130)) $((mainY + 253)) click 3
gate=$(window '^Gate info$') || fail "a right click on the AND gate shows no block dialog"
help=$(help_from "$gate")
xdotool key --clearmodifiers Escape
gone "$help" || fail "Escape does not close the help window"
xdotool search --onlyvisible --name '^Gate info$' >/dev/null || fail "Escape in the help window closed the block dialog"
keys "$gate" Escape

# The processor dialog: the help window's close button closes it.
keys "$main" alt+s Return
pic=$(window '^Processor-settings$') || fail "Settings -> Microcontroller... shows no processor dialog"
help=$(help_from "$pic")
read -r left top right _ <<<"$(frame_of "$help")"
title=$(xprop -id "$help" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d , | awk '{print $3}')
xdotool mousemove --sync $((right - title / 2 - 2)) $((top + title / 2)) click 1
gone "$help" || fail "the close button does not close the help window"
keys "$pic" Escape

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
