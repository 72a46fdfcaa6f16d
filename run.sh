#!/usr/bin/env bash
# Builds Kestane and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTANE_TESTS=OFF -DKESTANE_BENCH=OFF
cmake --build build/release --target kestane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Kestane was built, but this machine has no display to show its window on."
  echo "Start it on a virtual display with:  xvfb-run -a ./build/release/kestane"
  exit 1
fi
exec ./build/release/kestane "$@"
