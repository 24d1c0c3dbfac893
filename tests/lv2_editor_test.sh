#!/usr/bin/env bash
# The plug-in's LV2 user interface in a real LV2 host: Debian's jalv.gtk3 on a dummy JACK
# server, under a virtual display. The host's window holds the editor at its size, 652 x 503
# at the "scale" setting 1.0 and 1.5 times that at 1.5 (JUCE rounds 754.5 up), drawn in the
# Default theme, and the host closes it and exits cleanly. Everything runs with a home, data
# folders and an LV2 path of its own.
# usage: lv2_editor_test.sh LV2-FOLDER PLUGIN-URI FACTORY-PRESET-FOLDER
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
lv2_folder=$(cd "$1" && pwd)
uri=$2
factory=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/x11_test_support.sh
. "$here/x11_test_support.sh"
require_tools jalv.gtk3 jackd jack_wait

jack_pid=""
jalv_pid=""
scratch=$(mktemp -d)
cleanup() {
    if [[ -n "$jalv_pid" ]]; then kill "$jalv_pid" 2>/dev/null || true; fi
    if [[ -n "$jack_pid" ]]; then kill "$jack_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
use_temporary_home "$scratch" "$factory"
export LV2_PATH="$lv2_folder"
# A server of this test's own, so no other JACK client or test is disturbed.
export JACK_DEFAULT_SERVER="sublane-lv2-editor-$$"
export JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -d dummy -r 48000 -p 512 >"$scratch/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || fail "the dummy JACK server did not start: $(cat "$scratch/jackd.log")"

# Opens the plug-in in jalv with the "scale" setting, checks its window, and closes it.
check_scale() {
    local scale=$1 width=$2 heights=$3
    write_settings "$scale"
    jalv.gtk3 "$uri" >"$scratch/jalv.log" 2>&1 &
    jalv_pid=$!

    local top
    top=$(find_window '^Sublane 2$') || fail "jalv showed no window for the plug-in: $(cat "$scratch/jalv.log")"
    # The plug-in's own window is the innermost one jalv embeds; it takes its size from
    # the editor once the editor has opened.
    local size=""
    for _ in $(seq 100); do
        size=$(innermost_window_size "$top")
        [[ " $heights " == *" ${size#*x} "* && "${size%x*}" == "$width" ]] && break
        sleep 0.1
    done
    echo "scale $scale: jalv's window $(window_size "$top"), the plug-in's window $size"
    [[ "${size%x*}" == "$width" && " $heights " == *" ${size#*x} "* ]] ||
        fail "at scale $scale the plug-in's window is $size, not ${width}x{${heights// /,}}"
    [[ "$(window_size "$top" | cut -dx -f1)" == "$width" ]] || fail "jalv's window is $(window_size "$top") wide"

    # The Default theme's background between the goniometer and the graph.
    local origin
    origin=$(innermost_window_origin "$top")
    wait_for_pixel "$origin" 195 150 "$scale" 171B1F || fail "at scale $scale the editor's background is not drawn"
    wait_for_pixel "$origin" 387 312 "$scale" 3470B7 || fail "at scale $scale the width section's power button is not lit"

    kill -TERM "$jalv_pid"
    local status=0
    wait "$jalv_pid" || status=$?
    jalv_pid=""
    [[ $status -eq 0 ]] || fail "jalv exited with status $status on closing: $(tail -n 5 "$scratch/jalv.log")"
}

check_scale 1.0 652 "503"
check_scale 1.5 978 "754 755"
echo "LV2 editor OK"
