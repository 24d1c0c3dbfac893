#!/usr/bin/env bash
# A user installation into a temporary prefix puts every file where the README says, and
# the installed renderer finds the installed factory presets.
# usage: install_layout_test.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expect() { [ -e "$prefix/$1" ] || { echo "missing: $1"; exit 1; }; }
expect ".vst3/Sublane 2.vst3/Contents/x86_64-linux/Sublane 2.so"
expect ".lv2/Sublane 2.lv2/manifest.ttl"
expect ".lv2/Sublane 2.lv2/libSublane 2.so"
expect ".local/bin/sublane2"
expect ".local/bin/sublane2-render"
expect ".local/share/applications/sublane2.desktop"
presets="$prefix/.local/share/Audio/Presets/Corvane/Sublane 2"
expect ".local/share/Audio/Presets/Corvane/Sublane 2/Mono Bass/Mono Below 80 Hz.vpre"
[ -x "$prefix/.local/bin/sublane2" ] && [ -x "$prefix/.local/bin/sublane2-render" ]
manual=".local/share/Corvane/Sublane 2/Sublane 2 Manual 2.1.4.pdf"
expect "$manual"
[ "$(head -c 5 "$prefix/$manual")" = "%PDF-" ] || { echo "the manual is no PDF"; exit 1; }

# The installed renderer, for a user whose home is the prefix, lists the installed bank. The
# data folders are the installed one alone, so no system folder is looked at; the order of
# the search is the unit tests' part.
run_installed() {
    env -u XDG_DATA_HOME HOME="$prefix" SUBLANE_SYSTEM_DATA_DIR="$prefix/.local/share" \
        "$prefix/.local/bin/sublane2-render" "$@"
}
listed=$(run_installed --list-presets)
installed=$(find "$presets" -name '*.vpre' | wc -l)
found=$(grep -c "^factory .*($presets/" <<<"$listed" || true)
[ "$found" -eq "$installed" ] || { echo "the renderer lists $found of $installed factory presets:"; echo "$listed"; exit 1; }

# The manual is found where the editor's manual button looks, by the same code.
found=$(run_installed --manual)
[ "$found" = "$prefix/$manual" ] || { echo "the manual is looked for at \"$found\""; exit 1; }
echo "ok: $installed factory presets, the manual, plug-ins and programs in place"
