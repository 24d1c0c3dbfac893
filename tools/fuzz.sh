#!/usr/bin/env bash
# Runs the fuzz targets of an AddressSanitizer build configured with
# -DSUBLANE_BUILD_FUZZERS=ON, each for SECONDS, on a corpus kept in the build folder and
# seeded from the repository: the factory presets, settings files, command lines, audio
# files, and the state blocks the state target writes itself from the factory presets.
# Prints each target's executions; exits non-zero when a target finds a failure (its input
# is kept beside the corpus). Further libFuzzer options can be given in
# SUBLANE_FUZZ_FLAGS, for instance "-detect_leaks=0" for long runs: the leak check after
# every input that allocates more than it frees costs about a quarter of the rate;
# LeakSanitizer still checks at the end.
# usage: tools/fuzz.sh BUILD-DIR SECONDS [TARGET...]
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(sublane_fuzz_state sublane_fuzz_preset sublane_fuzz_settings sublane_fuzz_render_arguments
        sublane_fuzz_audio_file)
fi

total=0
status=0
for target in "${targets[@]}"; do
    binary="$build/tests/fuzz/$target"
    corpus="$build/fuzz/$target/corpus"
    findings="$build/fuzz/$target/findings"
    mkdir -p "$corpus" "$findings"

    if [ -z "$(ls -A "$corpus")" ]; then
        case $target in
            sublane_fuzz_state)
                SUBLANE_FUZZ_WRITE_SEEDS="$corpus" "$binary" >"$build/fuzz/$target/seeds.log" 2>&1 ||
                    { echo "$target: cannot write its seeds, see $build/fuzz/$target/seeds.log"; status=1; continue; } ;;
            sublane_fuzz_preset) find "$source/presets/factory" -name '*.vpre' -exec cp {} "$corpus/" \; ;;
            sublane_fuzz_settings) cp "$source"/tests/fuzz/seeds/settings/* "$corpus/" ;;
            sublane_fuzz_render_arguments) cp "$source"/tests/fuzz/seeds/arguments/* "$corpus/" ;;
            sublane_fuzz_audio_file) cp "$source"/tests/fuzz/seeds/audio/* "$corpus/" ;;
        esac
    fi

    log="$build/fuzz/$target/last-run.log"
    if ((seconds > 0)); then
        limits=(-max_total_time="$seconds" -max_len=65536)
    else
        # The seeds alone, in a corpus of the run's own so that nothing is added to it.
        replay="$build/fuzz/$target/replay"
        rm -rf "$replay" && mkdir -p "$replay" && cp "$corpus"/* "$replay/"
        corpus=$replay
        limits=(-runs=0)
    fi
    # Given last, the options of SUBLANE_FUZZ_FLAGS win (libFuzzer takes the last of each).
    # shellcheck disable=SC2086 # the options are words
    if "$binary" "${limits[@]}" -print_final_stats=1 -close_fd_mask=1 -timeout=60 -rss_limit_mb=4096 \
        -artifact_prefix="$findings/" ${SUBLANE_FUZZ_FLAGS:-} "$corpus" >"$log" 2>&1; then
        outcome="no failure"
    elif grep -q "libFuzzer: run interrupted" "$log"; then
        # Stopped with SIGINT or SIGTERM: libFuzzer exits non-zero but has found nothing.
        outcome="interrupted, no failure"
    else
        outcome=""
    fi
    if [ -n "$outcome" ]; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        echo "$target: ${runs:-0} executions, $outcome"
        total=$((total + ${runs:-0}))
    else
        echo "$target: FAILED, see $log and $findings"
        tail -n 40 "$log"
        status=1
    fi
done
echo "total: $total executions"
exit $status
