#!/usr/bin/env bash
# The built Standalone application under a virtual display: its window holds the whole
# editor (652 x 503) drawn in the Default theme, and it quits cleanly on an interrupt, as
# from a terminal, closing the editor on the way. It runs with a home and data folders of
# its own.
# usage: standalone_editor_test.sh STANDALONE-PROGRAM FACTORY-PRESET-FOLDER
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
program=$1
factory=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/x11_test_support.sh
. "$here/x11_test_support.sh"
require_tools import

app_pid=""
scratch=$(mktemp -d)
cleanup() {
    if [[ -n "$app_pid" ]]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
use_temporary_home "$scratch" "$factory"
write_settings 1.0

"$program" >"$scratch/app.log" 2>&1 &
app_pid=$!

window=$(find_window '^Sublane 2$') || fail "the application showed no window: $(cat "$scratch/app.log")"
read -r width height < <(window_size "$window" | tr x ' ')
read -r left top < <(window_origin "$window")
echo "the application's window: ${width}x${height} at $left,$top"
((width >= 652 && height >= 503)) || fail "the window (${width}x${height}) cannot hold the 652 x 503 editor"

# JUCE's standalone window puts the editor at the bottom of its content, inside a frame as
# wide on every side as on the left and right.
frame=$(((width - 652) / 2))
origin="$((left + frame)) $((top + height - frame - 503))"
wait_for_pixel "$origin" 195 150 1 171B1F || fail "the editor's background is not where the editor should be"
wait_for_pixel "$origin" 387 312 1 3470B7 || fail "the width section's power button is not lit"

kill -INT "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ $status -eq 0 ]] || fail "the application exited with status $status: $(tail -n 5 "$scratch/app.log")"
echo "Standalone editor OK"
