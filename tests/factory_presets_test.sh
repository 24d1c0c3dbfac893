#!/usr/bin/env bash
# The committed factory presets are exactly what their list gives.
# usage: factory_presets_test.sh GENERATOR LIST COMMITTED-FOLDER
set -euo pipefail
generator=$1 list=$2 committed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

HOME="$work/home" SUBLANE_SYSTEM_DATA_DIR="$work/system" "$generator" "$list" "$work/out"
diff -r "$committed" "$work/out"
count=$(find "$committed" -name '*.vpre' | wc -l)
[ "$count" -ge 12 ] && [ "$count" -le 20 ] || { echo "expected 12 to 20 presets, found $count"; exit 1; }
