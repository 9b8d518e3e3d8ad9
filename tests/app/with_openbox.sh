#!/usr/bin/env bash
# Runs a command under the openbox window manager on the current X display
# (started by xvfb-run), so windows get real frames, placement and focus.
# Usage (inside xvfb-run): with_openbox.sh <command> [args...]
set -uo pipefail

config=$(mktemp -d)
wm=
stop_wm() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    rm -rf "$config"
}
trap stop_wm EXIT

# The window manager is ready once it announces itself on the root window.
# A display that is still coming up can turn it away: it is tried again.
wm_ready() {
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
for _ in 1 2 3 4 5; do
    XDG_CONFIG_HOME=$config openbox --sm-disable >"$config/openbox.log" 2>&1 &
    wm=$!
    wm_ready && break
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    wm=
    sleep 0.5
done
[ -n "$wm" ] || { cat "$config/openbox.log" >&2; echo "openbox did not come up" >&2; exit 1; }

"$@"
