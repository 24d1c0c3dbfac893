#!/usr/bin/env bash
# The build step that writes the LV2 manifest loads the plug-in; it must neither read nor
# write the user's folders. Run on a copy of the built binary, for a user whose home is a
# scratch folder, it writes the manifest and leaves that home untouched.
# usage: lv2_manifest_isolation_test.sh MANIFEST-HELPER LV2-BUNDLE-DIR
set -euo pipefail
helper=$1
bundle=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/home" "$scratch/Sublane 2.lv2"
cp "$bundle/libSublane 2.so" "$scratch/Sublane 2.lv2/"

HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
    SUBLANE_SYSTEM_DATA_DIR="$scratch/home/system" "$helper" "$scratch/Sublane 2.lv2/libSublane 2.so"

for ttl in manifest.ttl dsp.ttl; do
    [ -s "$scratch/Sublane 2.lv2/$ttl" ] || { echo "FAIL: no $ttl written"; exit 1; }
done
cmp -s "$scratch/Sublane 2.lv2/dsp.ttl" "$bundle/dsp.ttl" || { echo "FAIL: dsp.ttl differs from the build's"; exit 1; }

left=$(find "$scratch/home" -mindepth 1)
[ -z "$left" ] || { echo "FAIL: the manifest step wrote into the user's home:"; echo "$left"; exit 1; }
echo "ok: manifest written, home untouched"
