#!/usr/bin/env bash
# The built LV2 plug-in inside a real Ardour session (ardour7-lua, Ardour's headless Lua
# interpreter, on its Dummy backend): it loads, passes the generator's sines unchanged at
# its defaults, and its low cut takes the Butterworth figure off the peak, applied through
# Ardour's preset interface both as a factory preset of the bundle and as a preset of a
# bundle written here. Ardour runs with a home, data folders and an LV2 path of its own.
# usage: ardour_session_test.sh LV2-FOLDER PRESET-MAKER PLUGIN-URI FACTORY-FOLDER
# Exit status 77 (skipped) only where ardour7-lua cannot run.
set -euo pipefail
lv2_folder=$(cd "$1" && pwd)
maker=$2
uri=$3
factory=$4
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v ardour7-lua >/dev/null; then
    echo "SKIP: ardour7-lua is not installed (Debian package ardour)"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" XDG_DATA_DIRS="$scratch/data-dirs"
export SUBLANE_SYSTEM_DATA_DIR="$scratch/system" # no factory folder: the presets carry the whole state
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$scratch/lv2"
cp "$here/ardour/frequency_counter.lua" "$XDG_CONFIG_HOME/ardour7/scripts/sublane_test_frequency.lua"

if ! ardour7-lua --version >/dev/null 2>&1; then
    echo "SKIP: ardour7-lua does not run here"
    exit 77
fi

# A factory preset, with its cutoff and order read from the preset file.
vocal="$factory/Rumble Removal/Vocal Low Cut.vpre"
param() { sed -n "s/.*id=\"$1\" value=\"\\([^\"]*\\)\".*/\\1/p" "$vocal"; }
vocal_cutoff=$(param frequencycut)
vocal_order=$(awk -v slope="$(param slope)" 'BEGIN { print 2 * (int(slope + 0.5) + 1) }')

# A preset of our own: a 12 dB/octave low cut above the generator's sines. The generator
# picks each port's frequency anew each run (20 Hz to a few kHz); the session takes the
# two lowest of eight ports, and the expected figure follows the measured frequency.
test_cutoff=400
"$maker" "$uri" --single "$scratch/lv2/sublane-test-presets.lv2" "Test Low Cut" \
    enablecut=On "frequencycut=$test_cutoff" slope=12dB >/dev/null

factory_count=$(find "$factory" -name '*.vpre' | wc -l)
status=0
output=$(LV2_PATH="$lv2_folder:$scratch/lv2" timeout 120 ardour7-lua "$here/ardour/session.lua" \
    "$scratch/session" "$uri" $((factory_count + 1)) defaults \
    "Vocal Low Cut=$vocal_cutoff=$vocal_order" "Test Low Cut=$test_cutoff=2" </dev/null 2>&1) || status=$?
printf '%s\n' "$output" | grep -E '^(frequency|ok|FAIL|done|Error)' || true

oks=$(printf '%s\n' "$output" | grep -c '^ok ' || true)
# Nothing skipped: the measuring track's roll, frequencies and preset list (3), per track
# the load and insertion, and per check the preset lookup and load (not for the defaults)
# and one line per channel, with one more per channel of a preset saying its sine lies
# below the cut (stereo 2 + 2 + 2x(2 + 2 + 2), mono 2 + 1 + 2x(2 + 1 + 1)), and the
# generator and transport at the end (2).
expected_oks=$((3 + 16 + 11 + 2))
if [[ $status -ne 0 ]] || printf '%s\n' "$output" | grep -q '^FAIL' || ! printf '%s\n' "$output" | grep -qx 'done' || [[ $oks -ne $expected_oks ]]; then
    printf '%s\n' "$output" | tail -n 40
    echo "FAIL: $oks of $expected_oks checks passed (ardour7-lua exit status $status)"
    exit 1
fi
echo "ok: $oks checks in Ardour"
