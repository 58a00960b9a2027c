#!/usr/bin/env bash
# A store of 5,000 loops of 400 events (two million events) made by store_scale, then loaded three times by the
# store (as the app does at start-up) and by Python's json.load, each with its wall time and peak memory.
#
# Usage: bench/store-vs-python.sh [BUILD_DIR] [LOOPS] [EVENTS]   (default: build/default 5000 400; build store_scale)
set -euo pipefail

build=${1:-build/default}
loops=${2:-5000}
events=${3:-400}
scale="$build/bench/store_scale"
[ -x "$scale" ] || { echo "no $scale (build the store_scale target)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$scale" make "$work" "$loops" "$events"
for run in 1 2 3; do
  "$scale" load "$work" | head -1
  python3 - "$work/loops.json" <<'PY'
import json, resource, sys, time
started = time.monotonic()
with open(sys.argv[1], "rb") as file:
    json.load(file)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print(f"python json.load: {time.monotonic() - started:.3f} s, peak memory {peak:.0f} MB")
PY
done
