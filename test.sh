#!/usr/bin/env bash
# Builds Kestane twice and runs every test in each build: with AddressSanitizer and
# UndefinedBehaviorSanitizer, and optimised as run.sh builds the program, where a fault the
# optimiser brings out (a write past a buffer by code the sanitizers do not instrument) shows.
# The optimised build reads no precompiled header, so a file that does not include what it
# uses fails here and not in the first build without one.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
# Let ccache serve clones of the project in other folders the files compiled without
# a precompiled header (the compiled header holds the build folder's path).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DKESTANE_SANITIZE=ON
cmake -S . -B build/optimised -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTANE_BENCH=OFF \
  -DKESTANE_PCH=OFF
cmake --build build/asan
cmake --build build/optimised
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Both builds run to the end, so one run reports the failures of both.
status=0
echo "Tests with the sanitizers (build/asan):"
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" || status=1
echo "Tests of the optimised build (build/optimised):"
ctest --test-dir build/optimised --output-on-failure -j "$(nproc)" || status=1
exit "$status"
