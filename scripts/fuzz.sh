#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (build/fuzz) and runs them.
#   scripts/fuzz.sh                   each target for VANTORRA_FUZZ_SECONDS (default 60) seconds
#   scripts/fuzz.sh TARGET [ARGS...]  one target (e.g. level_file) with extra libFuzzer arguments
# The corpus each run grows lives in build/fuzz/fuzz/work/TARGET/corpus, faults found in
# build/fuzz/fuzz/work/TARGET/ (crash-*, leak-*, timeout-*); the seeds in fuzz/corpus/ stay as
# they are. Environment: VANTORRA_JOBS (build jobs), VANTORRA_FUZZ_SECONDS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${VANTORRA_JOBS:-$(nproc)}
seconds=${VANTORRA_FUZZ_SECONDS:-60}

"$root/scripts/install-deps.sh" packages.txt fuzz-packages.txt

cmake -S "$root" -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTORRA_FUZZ=ON -DVANTORRA_WERROR=ON \
  -DVANTORRA_BUILD_TESTS=OFF -DVANTORRA_BUILD_BENCH=OFF -DVANTORRA_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build/fuzz -j "$jobs" --target vantorra_fuzz

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if (($# == 0)); then
  exec ctest --test-dir build/fuzz -L fuzz --output-on-failure
fi
target=$1
shift
work=build/fuzz/fuzz/work/$target
mkdir -p "$work/corpus"
exec "build/fuzz/fuzz/${target}_fuzz" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" "$@" "$work/corpus" "fuzz/corpus/$target"
