#!/usr/bin/env bash
# Builds and runs every test: the Release build, then the engine and framework tests
# under AddressSanitizer+UndefinedBehaviorSanitizer (with a short run of every fuzz
# target) and under ThreadSanitizer, and the audio-thread stress test under
# RealtimeSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests

jobs=$(nproc)

run_ctest() {
    # The plug-in's windows and JUCE's desktop need a display. A virtual one of their own,
    # also on a desktop: the tests move the pointer and read the screen.
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs"
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUBLANE_BUILD_TESTS=ON -DSUBLANE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build
run_ctest build

# Sanitizer builds use clang 22, which compiles JUCE far faster than g++ with
# instrumentation and is the one compiler here with RealtimeSanitizer.
sanitized_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
        -DSUBLANE_BUILD_PLUGIN=OFF -DSUBLANE_BUILD_BENCHMARKS=OFF "$@" >/dev/null
}

# The AddressSanitizer build also holds the fuzz targets; its tests run each briefly.
for sanitizer in ADDRESS THREAD; do
    dir="build-${sanitizer,,}"
    fuzzers=OFF
    [[ $sanitizer == ADDRESS ]] && fuzzers=ON
    sanitized_build "$dir" "-DSUBLANE_SANITIZE_$sanitizer=ON" "-DSUBLANE_BUILD_FUZZERS=$fuzzers"
    cmake --build "$dir"
    run_ctest "$dir"
done

sanitized_build build-realtime -DSUBLANE_SANITIZE_REALTIME=ON
cmake --build build-realtime --target sublane_realtime_tests
ctest --test-dir build-realtime --output-on-failure --no-tests=error -R '^Realtime\.'

