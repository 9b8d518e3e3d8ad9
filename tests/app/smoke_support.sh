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

# Waits for a window whose title matches the pattern; prints its id.
window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -1; }

# Focuses the window and sends it keys.
keys() {
    xdotool windowfocus --sync "$1"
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
