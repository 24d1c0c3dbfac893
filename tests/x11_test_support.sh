# shellcheck shell=bash
# Helpers for the tests that run the built plug-in in a real host on an X display: a home
# of the test's own, the settings file the plug-in reads, and the X server's view of
# windows and pixels (xwininfo, xdotool, ImageMagick's import).

fail() {
    echo "FAIL: $*"
    exit 1
}

require_tools() {
    local tool
    for tool in xdotool xwininfo import "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh --tests)"
    done
}

# A home, configuration and data folders under $1, and factory presets from $2 where the
# plug-in looks for them, so it raises no toast over the editor.
use_temporary_home() {
    local scratch=$1 factory=$2
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
    export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state" XDG_DATA_DIRS="$scratch/data-dirs"
    export XDG_RUNTIME_DIR="$scratch/runtime"
    export SUBLANE_SYSTEM_DATA_DIR="$scratch/system"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$SUBLANE_SYSTEM_DATA_DIR/Audio/Presets/Corvane"
    chmod 700 "$XDG_RUNTIME_DIR"
    ln -s "$factory" "$SUBLANE_SYSTEM_DATA_DIR/Audio/Presets/Corvane/Sublane 2"
}

# The plug-in's settings file with the "scale" setting $1 and the Default theme.
write_settings() {
    local folder="$XDG_CONFIG_HOME/Corvane/Sublane 2"
    mkdir -p "$folder"
    cat >"$folder/settings.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="scale" val="$1"/>
  <VALUE name="theme" val="Default"/>
</PROPERTIES>
XML
}

# The id of the first shown window whose name matches $1, waiting up to 15 s for it.
find_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# A window's size as WxH, from the X server.
window_size() {
    xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# A window's position on the screen as "X Y".
window_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }'
}

# The innermost window below $1 (the most deeply nested in xwininfo's tree): its size as
# WxH, and its position on the screen as "X Y".
innermost_window() {
    xwininfo -tree -id "$1" | awk '$1 ~ /^0x/ { d = match($0, /[^ ]/); if (d > depth) { depth = d; line = $0 } }
        END { print line }'
}
innermost_window_size() {
    innermost_window "$1" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) s = $i } END { sub(/[+-].*/, "", s); print s }'
}
innermost_window_origin() {
    innermost_window "$1" | awk '{ p = $NF; sub(/^\+/, "", p); sub(/\+/, " ", p); print p }'
}

# The screen's colour at ($1, $2) as RRGGBB.
screen_pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}

# Whether two colours (RRGGBB) differ by at most 3 in each channel.
near_colour() {
    local i d
    for i in 0 2 4; do
        d=$((16#${1:i:2} - 16#${2:i:2}))
        ((d <= 3 && d >= -3)) || return 1
    done
}

# Waits up to 10 s until the point ($2, $3) of an editor shown at scale $4 whose top left
# is at "$1" (X Y) shows the colour $5 (RRGGBB), give or take 3 per channel.
wait_for_pixel() {
    local x y shown
    read -r x y < <(awk -v o="$1" -v px="$2" -v py="$3" -v s="$4" \
        'BEGIN { split(o, a, " "); printf "%d %d\n", a[1] + int(px * s + 0.5), a[2] + int(py * s + 0.5) }')
    for _ in $(seq 50); do
        shown=$(screen_pixel "$x" "$y")
        if [[ -n "$shown" ]] && near_colour "$shown" "$5"; then
            return 0
        fi
        sleep 0.2
    done
    echo "($2, $3) at scale $4 shows $shown, not $5"
    return 1
}
