#!/usr/bin/env bash
# The picture gallery runs as a user runs it: every picture is a PNG, each theme has the
# same set, and under a display the hovered and focused pictures are there too. Its own
# home folder keeps the user's folders untouched.
# usage: gallery_test.sh GALLERY
set -euo pipefail
gallery=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/home"
HOME="$scratch/home" "$gallery" "$scratch/out" >/dev/null
[ -z "$(ls -A "$scratch/home")" ] || { echo "FAIL: the gallery wrote into the home folder"; exit 1; }

count() { find "$scratch/out" -name "$1" | wc -l; }
for theme in default light neon; do
    n=$(count "*-$theme@1x.png")
    [ "$n" -ge 60 ] || { echo "FAIL: only $n pictures for $theme"; exit 1; }
    [ "$n" -eq "$(count "*-$theme@2x.png")" ] || { echo "FAIL: scale 2 differs from scale 1 for $theme"; exit 1; }
    [ "$n" -eq "$(count "*-default@1x.png")" ] || { echo "FAIL: $theme has another set than default"; exit 1; }
done
# Each display with five signals and once disabled, in three themes at two scales.
for display in filter-graph goniometer correlation-meter; do
    [ "$(count "$display-*")" -eq 36 ] || { echo "FAIL: $(count "$display-*") pictures of the $display"; exit 1; }
done
if [ -n "${DISPLAY:-}" ]; then
    [ "$(count "knob-hovered-*")" -eq 6 ] || { echo "FAIL: no hovered knob"; exit 1; }
    [ "$(count "text-editor-focused-*")" -eq 6 ] || { echo "FAIL: no focused text editor"; exit 1; }
fi
for f in "$scratch"/out/*.png; do
    [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "FAIL: $f is no PNG"; exit 1; }
done
echo "$(count '*.png') pictures"
