#!/usr/bin/env bash
# Builds and runs every test: the Release build, then the engine and framework tests
# under AddressSanitizer+UndefinedBehaviorSanitizer and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests

jobs=$(nproc)

run_ctest() {
    # The plug-in's windows and JUCE's desktop need a display; a virtual one serves.
    if [[ -z "${DISPLAY:-}" ]]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs"
    else
        ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs"
    fi
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
run_ctest build

for sanitizer in ADDRESS THREAD; do
    dir="build-${sanitizer,,}"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSUBLANE_BUILD_PLUGIN=OFF -DSUBLANE_BUILD_BENCHMARKS=OFF "-DSUBLANE_SANITIZE_$sanitizer=ON" >/dev/null
    cmake --build "$dir"
    run_ctest "$dir"
done
