#!/usr/bin/env bash
# Runs a command under the openbox window manager on the current X display
# (started by xvfb-run), so windows get real frames, placement and focus.
# Usage (inside xvfb-run): with_openbox.sh <command> [args...]
set -uo pipefail

config=$(mktemp -d)
XDG_CONFIG_HOME=$config openbox --sm-disable >"$config/openbox.log" 2>&1 &
wm=$!
stop_wm() {
    kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    rm -rf "$config"
}
trap stop_wm EXIT

# The window manager is ready once it announces itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || { cat "$config/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not come up" >&2; exit 1; }

"$@"
