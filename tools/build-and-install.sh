#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: packages, a Release build, and the plug-ins
# installed for the current user.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target Sublane2_All
cmake --install build --prefix "$HOME" | grep -v "^-- Up-to-date" || true

cat <<MSG

Sublane 2 is installed:
  VST3        $HOME/.vst3/Sublane 2.vst3
  LV2         $HOME/.lv2/Sublane 2.lv2
  Standalone  $HOME/.local/bin/sublane2 (also in the desktop's application menu)

Rescan plug-ins in your DAW to find "Sublane 2" by Corvane.
MSG
