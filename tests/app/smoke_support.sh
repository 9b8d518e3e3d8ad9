# Shared by the smoke runs (sourced): a fresh settings folder in $work that
# is removed at the end with the program still running, and the helpers that
# find windows and send them keys.

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$work/config HOME=$work
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a window whose title matches the pattern; prints its id. A
# search that meets a window going away fails, so it is asked again.
window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# Focuses the window and sends it keys; a window manager is asked to
# activate it, as a click would.
keys() {
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        xdotool windowactivate --sync "$1"
    else
        xdotool windowfocus --sync "$1"
    fi
    xdotool key --clearmodifiers "${@:2}"
}

# The first start of $tovira on the plan file: English is chosen in the
# language dialog; sets pid and main (the main window showing the plan).
first_start() {
    "$tovira" "$1" &
    pid=$!
    local dialog
    dialog=$(window '^Choose language$') || fail "no language dialog at the first start"
    keys "$dialog" Return
    main=$(window "^Tovira - \[.*$(basename "$1")\]$") || fail "no main window with the plan"
    sleep 3 # the splash closes itself
}
