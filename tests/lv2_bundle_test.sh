#!/bin/sh
# Checks the built LV2 bundle the way an LV2 host finds it: through its manifest and lilv.
set -eu
bundle_dir=$(cd "$1" && pwd)
uri=$2
bundle="$bundle_dir/Sublane 2.lv2"

fail() { echo "FAIL: $*"; exit 1; }

grep -q "<$uri>" "$bundle/manifest.ttl" || fail "manifest does not name $uri"

info=$(LV2_PATH="$bundle_dir" lv2info "$uri")
printf '%s\n' "$info" | head -n 12
has() { printf '%s\n' "$info" | grep -Eq "$1" || fail "lv2info lacks: $1"; }
has "^$uri\$"
has "Name: +Sublane 2\$"
has "Class: +Plugin\$"
has "hardRTCapable"
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    has "Symbol: +$symbol\$"
done

# The eleven parameters, with the names a host shows.
while IFS='|' read -r id name; do
    grep -A2 "^plug:$id\$" "$bundle/dsp.ttl" | grep -q "rdfs:label \"$name\"" || fail "parameter $id ($name)"
done <<LIST
enable|Enable
frequency|XOver Frequency
slope|Filter Slope
midmode|Mid Mode
width|Stereo Width
frequencycut|Cutoff Frequency
phase|Polarity Invert
enablewidth|Enable Width
enablecut|Enable Cut
viewmode|View Mode
audition|Audition Width
LIST
echo "LV2 bundle OK"
