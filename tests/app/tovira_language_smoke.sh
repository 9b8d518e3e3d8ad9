#!/usr/bin/env bash
# The real program in Italian and then in German under a virtual X server with
# a window manager. In Italian Alt+I opens the settings menu (its first item
# shows the processor dialog), not the window menu; in both languages Qt's own
# file dialogs come up with their titles in the language.
# Usage (inside xvfb-run, under with_openbox.sh): tovira_language_smoke.sh <tovira> <plan.pic>
set -euo pipefail

tovira=$1
plan=$2
source "$(dirname "$0")/smoke_support.sh"
cp "$plan" "$work/gates.pic"

# Starts the program on the plan with language $1 already chosen; sets pid and main.
start_in() {
    mkdir -p "$XDG_CONFIG_HOME"
    printf '[Umgebung]\nLang=%s\n' "$1" >"$XDG_CONFIG_HOME/Tovira.ini"
    "$tovira" "$work/gates.pic" &
    pid=$!
    main=$(window '^Tovira - \[.*gates\.pic\]$') || fail "no main window with the plan in language $1"
    sleep 3 # the splash closes itself
}

stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

# Keys $2.. in the main window show a dialog titled $1, which Escape closes.
shows() {
    local title=$1 dialog
    keys "$main" "${@:2}"
    dialog=$(window "^$title\$") || fail "${*:2} shows no dialog titled $title"
    keys "$dialog" Escape
    sleep 0.5
}

start_in 3
shows 'Processor-settings' alt+i Return
shows 'Apri' ctrl+o
shows 'Salva come' alt+f Down Down Down Down Return
stop

start_in 1
shows 'Öffnen' ctrl+o
shows 'Speichern unter' alt+d Down Down Down Down Return
stop
echo "language smoke passed"
