#!/usr/bin/env bash
# Build times of a checkout: a clean build of everything (ccache off) and the rebuild after touching a record
# header, each with the number of compiler runs the touch costs. Usage: bench/build-times.sh [REV (HEAD)] [JOBS]
# Builds a fresh clone of REV in a temporary folder, so the working tree and its build folders stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:-HEAD}
jobs=${2:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q . "$work/src" && git -C "$work/src" checkout -q "$rev"
export CCACHE_DISABLE=1

seconds() { local start=$(date +%s.%N); "$@" >/dev/null; awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }'; }

cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "clean build, -j$jobs: $(seconds cmake --build "$work/build" -j"$jobs") s"
for header in src/progression/ProgressionStep.h src/loops/SavedLoop.h src/looper/SavedLoop.h; do
  [ -f "$work/src/$header" ] || continue
  touch "$work/src/$header"
  runs=$(ninja -C "$work/build" -n | grep -c "Building CXX" || true)
  echo "after touching $header: $(seconds cmake --build "$work/build" -j"$jobs") s, $runs compiler runs"
done
