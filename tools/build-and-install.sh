#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: packages, a Release build, the plug-ins, the
# renderer and the factory presets installed for the current user, and a demo signal
# rendered through a factory preset by the installed renderer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUBLANE_BUILD_TESTS=OFF -DSUBLANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target Sublane2_All sublane2-render sublane_manual
cmake --install build --prefix "$HOME" >/dev/null

render="$HOME/.local/bin/sublane2-render"
preset="Vinyl Mono Below 100 Hz"
mkdir -p build/demo
"$render" --generate-demo build/demo/demo.wav
"$render" --overwrite --preset "$preset" -o "build/demo/demo - $preset.wav" build/demo/demo.wav

cat <<MSG

Sublane 2 is installed:
  VST3            $HOME/.vst3/Sublane 2.vst3
  LV2             $HOME/.lv2/Sublane 2.lv2
  Standalone      $HOME/.local/bin/sublane2 (also in the desktop's application menu)
  Renderer        $render (sublane2-render --help)
  Factory presets $HOME/.local/share/Audio/Presets/Corvane/Sublane 2
  Manual          $HOME/.local/share/Corvane/Sublane 2/Sublane 2 Manual 2.1.4.pdf
                  (the ? button in the plug-in, or: xdg-open "\$(sublane2-render --manual)")

Demo: a stereo signal with a wide low end and rumble, and the same through "$preset":
  $PWD/build/demo/demo.wav
  $PWD/build/demo/demo - $preset.wav

To use it in a DAW (Ardour, Bitwig, Reaper, Carla, ...): rescan plug-ins, then insert
"Sublane 2" by Corvane on a stereo track or bus; the factory presets are its programs.
MSG
