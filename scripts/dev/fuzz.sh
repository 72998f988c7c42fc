#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz) and runs each for a bounded time.
# Fails on any crash, sanitizer report, leak, timeout or excess memory use: that is the program
# failing on an input, never chance. The input that caused it is kept in build-fuzz/artifacts,
# and the failure names it with the commands that replay it.
# Usage: fuzz.sh [seconds per target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"

bash scripts/install-deps.sh test
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSHOTNOTE_FUZZ=ON \
    -DBUILD_TESTING=OFF
cmake --build "$build" -j"$(nproc)"

# The read fuzzer starts from small photos of every type the library writes Exif data into and
# from movie headers, and knows the signatures of the formats (read_fuzzer.dict);
# what it finds is added to its corpus, which stays in the build folder for the next run.
rm -rf "$build/seeds" "$build/artifacts"
mkdir -p "$build/seeds" "$build/artifacts" "$build/corpus/read" "$build/corpus/compose"
"$build/fuzz/make_photos" fuzz-seeds "$build/seeds"
# The files that crashed the library or sent it into a loop that never ended.
cp tests/data/*.mp4 tests/data/*.pgf "$build/seeds/"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Both fuzzers run side by side, each for its own time on a processor of its own, so the step
# takes the time of one; each writes to a log of its own, shown once both have ended.
fuzz() {
    local target="$1"
    local seedFolders=() dictionary=()
    if [[ "$target" == read ]]; then
        seedFolders=("$build/seeds")
        dictionary=(-dict=fuzz/read_fuzzer.dict)
    else
        # Inputs that once showed a fault, in the program or in the fuzzer's own expectations.
        seedFolders=(fuzz/compose_seeds)
    fi
    "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "${dictionary[@]}" "$build/corpus/$target" "${seedFolders[@]}" >"$build/$target.log" 2>&1
}

targets=(compose read)
declare -A fuzzer
for target in "${targets[@]}"; do
    echo "Fuzzing $target for $seconds s"
    fuzz "$target" &
    fuzzer[$target]=$!
done
failed=0
for target in "${targets[@]}"; do
    status=0
    wait "${fuzzer[$target]}" || status=$?
    echo "== the $target fuzzer (build-fuzz/$target.log):"
    cat "$build/$target.log"
    if ((status != 0)); then
        failed=1
        echo "fuzz.sh: the $target fuzzer failed (status $status) on an input that it saved:" >&2
        for input in "$build/artifacts/$target"-*; do
            [[ -e "$input" ]] || continue
            echo "  $input" >&2
            echo "    replay: $build/fuzz/${target}_fuzzer $input" >&2
            [[ "$target" != read ]] || echo "    or run: build/shotnote $input" >&2
        done
    fi
done
exit "$failed"
